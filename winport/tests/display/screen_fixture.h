// What the GTK driver's screen tests share: the driver loaded against the
// test program's own X server, and windows shown with a known picture.
#ifndef WINPORT_TESTS_DISPLAY_SCREEN_FIXTURE_H_
#define WINPORT_TESTS_DISPLAY_SCREEN_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "winport/base/rect.h"
#include "winport/testing/screen.h"
#include "winport/ui/display_driver.h"

namespace winport::testing {

class ScreenTest : public ::testing::Test {
 protected:
  // Variables the driver reads when GTK starts, set once before the first
  // driver of the program loads (GTK starts once per process).
  virtual Environment DriverEnvironment(XServer& server) {
    return {{"DISPLAY", server.display()}, {"GTK_IM_MODULE", "gtk-im-context-simple"}};
  }

  void SetUp() override {
    server_ = XServer::Shared();
    if (server_ == nullptr) GTEST_SKIP() << "no Xvfb: the screen tests need one";
    static const bool environment_set = [&] {
      ::setenv("WINPORT_DISPLAY", "gtk", 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      for (const auto& [name, value] : DriverEnvironment(*server_)) ::setenv(name.c_str(), value.c_str(), 1);
      return true;
    }();
    ASSERT_TRUE(environment_set);
    driver_ = LoadDisplayDriver(events_.Sink());
    ASSERT_NE(driver_, nullptr);
  }

  // A window showing `picture` at `place`, once the server shows it; its
  // client area on the screen as the server has it.
  RECT ShowPicture(DisplayWindow window, POINT place, const Bitmap& picture, const std::string& title) {
    const RECT shown = testing::ShowPicture(*driver_, *server_, window, place, picture, title);
    EXPECT_FALSE(IsRectEmpty(shown)) << "the window did not show its picture";
    return shown;
  }

  // Gives the window the keyboard.
  void Focus(DisplayWindow window) {
    driver_->Activate(window);
    EXPECT_TRUE(events_.Take<FocusEvent>([&](const FocusEvent& f) { return f.window == window && f.focused; }));
  }

  XServer* server_ = nullptr;
  DisplayEventLog events_;  // outlives the driver, which posts to it
  std::unique_ptr<DisplayDriver> driver_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTS_DISPLAY_SCREEN_FIXTURE_H_
