// Choosing the display: WINPORT_DISPLAY and DISPLAY, and the one line a
// program that stays headless prints.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "winport/ui/display_driver.h"

namespace winport {
namespace {

// Sets a variable for the test's scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DisplayLoaderTest, ChoiceDecidesHeadlessAndWhatIsSaid) {
  const struct {
    const char* choice;
    const char* display;
    const char* said;  // nullptr: nothing
  } cases[] = {
      {"none", ":0", nullptr},
      {"auto", nullptr, "DISPLAY is not set"},
      {nullptr, nullptr, "DISPLAY is not set"},
      {"gtk", "", "DISPLAY is not set"},
      {"x11", ":0", "WINPORT_DISPLAY=x11 is none of none, gtk, auto"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice != nullptr ? c.choice : "(unset)");
    ScopedVariable choice("WINPORT_DISPLAY", c.choice);
    ScopedVariable display("DISPLAY", c.display);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadDisplayDriver([](DisplayEvent&&) {}), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (c.said == nullptr) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_EQ(said, std::string("winport: no display (") + c.said + "); windows stay headless\n");
    }
  }
}

}  // namespace
}  // namespace winport
