// Screen tests: a private X server, a person's input through XTEST, the
// server's pixels, a private input method, and the display events a driver
// posts, waited for without sleeping.
//
// XServer starts its own `Xvfb -displayfd N -nolisten tcp`, so several test
// programs run at once; a test skips when Xvfb is not installed.  The
// helpers end only the processes they started.  Patience is real time and
// only ends a test that would otherwise wait for ever.
#ifndef WINPORT_TESTING_SCREEN_H_
#define WINPORT_TESTING_SCREEN_H_

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winport/gfx/bitmap.h"
#include "winport/base/types.h"
#include "winport/ui/display_driver.h"

struct xcb_connection_t;

namespace winport::testing {

inline constexpr std::chrono::milliseconds kScreenPatience{15000};

using Environment = std::vector<std::pair<std::string, std::string>>;

// A program this process started, ended (SIGTERM, then reaped) with the object.
class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts `argv` (argv[0] looked up on PATH) with `environment` on top of
  // this process's; the fd `keep` (if not -1) stays open in the child.
  static std::optional<ChildProcess> Start(const std::vector<std::string>& argv, const Environment& environment = {},
                                           int keep = -1);
  ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess() { End(); }

  pid_t pid() const { return pid_; }
  void End();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

// A picture in which neighbouring pixels differ: a gradient crossed by a
// checkerboard, so a pixel out of place shows.
Bitmap TestPicture(int width, int height);

// Runs a program to its end: its exit code (-1 when it could not start) and what it printed.
std::pair<int, std::string> RunProgram(const std::vector<std::string>& argv, const Environment& environment = {});

// True when `program` is on PATH.
bool Installed(std::string_view program);

// Calls `condition` until it holds or `patience` passes; for conditions no
// one can signal (another program's state), each look being a round trip.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience = kScreenPatience);

class XServer {
 public:
  // The test program's own server, started on first use and ended at its
  // exit; null when Xvfb is missing or would not start.
  static XServer* Shared();

  XServer(ChildProcess server, std::string display, xcb_connection_t* connection);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }

  // XTEST: the pointer and the keyboard, as a person moves and presses them.
  // Each returns once the server has taken the input.
  void MovePointer(POINT screen);
  void Click(POINT screen, int button = 1);
  void PressKey(std::uint32_t keysym);
  void ReleaseKey(std::uint32_t keysym);
  void TapKey(std::uint32_t keysym);
  // Types ASCII text on the US layout, with Shift where the character needs it.
  void Type(std::string_view text);

  // The screen's pixels in `rect`.
  Bitmap Capture(const RECT& rect);
  // A top-level window by its UTF-8 title, and its client area on the screen.
  std::optional<std::uint32_t> FindWindow(std::string_view title);
  RECT WindowRect(std::uint32_t window);
  // What a window manager sends when the person closes the window.
  void SendDeleteWindow(std::uint32_t window);

 private:
  std::uint8_t KeycodeOf(std::uint32_t keysym, bool* shifted);
  void FakeInput(std::uint8_t type, std::uint8_t detail, POINT screen = {});
  void Sync();
  std::uint32_t Atom(std::string_view name);

  ChildProcess server_;
  std::string display_;
  xcb_connection_t* connection_;
  std::uint32_t root_ = 0;
};

// Makes a window of `picture` at `place` (created, presented, shown) and
// waits until the server shows it: its client area on the screen as the
// server has it, or an empty RECT when it did not show within the patience.
RECT ShowPicture(DisplayDriver& driver, XServer& server, DisplayWindow window, POINT place, const Bitmap& picture,
                 const std::string& title);

// A private D-Bus session and fcitx5 with its Hangul engine, as a person's
// desktop runs them.  Environment() is what a program needs to use it.
class HangulInputMethod {
 public:
  // Null when fcitx5 or its Hangul engine is not installed or would not start.
  static std::unique_ptr<HangulInputMethod> Start(const std::string& display);
  ~HangulInputMethod();

  const Environment& environment() const { return environment_; }
  // Turns Hangul on for the focused input context; false when no context has
  // the input method's focus within the patience.
  bool Activate();

 private:
  HangulInputMethod() = default;
  // A call of fcitx5's controller; `argument` in dbus-send's form ("string:Default").
  bool Call(std::string_view method, std::string* reply = nullptr, std::string_view argument = {});

  std::filesystem::path home_;
  Environment environment_;
  ChildProcess bus_;
  ChildProcess daemon_;
};

// The display events a driver posted, kept for a test to wait on.
class DisplayEventLog {
 public:
  DisplayEventSink Sink();

  // The next event of type T (earlier ones of other types are skipped, kept
  // in the log for Take of their own type) that `match` accepts; nothing
  // within the patience.
  template <typename T>
  std::optional<T> Take(const std::function<bool(const T&)>& match = nullptr,
                        std::chrono::milliseconds patience = kScreenPatience) {
    std::optional<T> found;
    Wait(
        [&](DisplayEvent& event) {
          const T* candidate = std::get_if<T>(&event);
          if (candidate == nullptr || (match && !match(*candidate))) return false;
          found = *candidate;
          return true;
        },
        patience);
    return found;
  }
  // Everything posted so far, in order, leaving the log empty.
  std::vector<DisplayEvent> Drain();

 private:
  void Wait(const std::function<bool(DisplayEvent&)>& take, std::chrono::milliseconds patience);

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<DisplayEvent> events_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_SCREEN_H_
