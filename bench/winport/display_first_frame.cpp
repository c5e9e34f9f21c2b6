// A program that only puts one window on the screen: the display benchmark
// times it from its start to its first frame.  It shows TestPicture(640, 520)
// titled by its argument at (40, 40) and runs until it is ended.
#include <unistd.h>

#include <memory>
#include <string>

#include "winport/testing/screen.h"
#include "winport/ui/display_driver.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::unique_ptr<winport::DisplayDriver> driver = winport::LoadDisplayDriver([](winport::DisplayEvent&&) {});
  if (driver == nullptr) return 1;
  const winport::Bitmap picture = winport::testing::TestPicture(640, 520);
  const winport::RECT whole{0, 0, picture.width(), picture.height()};
  driver->Create(1, {{40, 40, 40 + picture.width(), 40 + picture.height()}, argv[1]});
  driver->Present(1, picture, {&whole, 1});
  driver->Show(1, true);
  for (;;) ::pause();
}
