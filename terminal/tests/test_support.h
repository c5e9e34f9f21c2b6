// Helpers of the terminal's tests: a sandbox root per test with the terminal's
// run-time path inside it, winport's recording window, scoped clock and
// responder, and a bounded real-time wait for things that arrive over
// sockets.
#ifndef TERMINAL_TESTS_TEST_SUPPORT_H_
#define TERMINAL_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal/linkboard/linkboard.h"
#include "winport/message_loop.h"
#include "winport/path.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/window.h"

namespace terminal::testing {

using namespace winport;

// Each test gets its own empty sandbox root (drive C: present and current)
// and the terminal's run-time path "C:\Terminal" inside it.
class SandboxTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    std::filesystem::create_directories(root() / "C" / "Terminal");
    SetRunTimePath("C:\\Terminal");
  }

  // Every file below the root whose bytes contain `needle`.
  std::vector<std::filesystem::path> FilesContaining(std::string_view needle) const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find(needle) != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }
};

using winport::testing::kTestWindowClass;
using winport::testing::Received;
using winport::testing::RecordingWindow;
using winport::testing::ScopedManualClock;
using winport::testing::ScopedResponder;

// Pumps this thread's messages until `done()` or `real_ms` of real time have
// passed (whatever clock winport runs on).  A watchdog thread wakes the pump
// through `window` when the time is up.
inline bool WaitFor(HWND window, const std::function<bool()>& done, int real_ms = 5000) {
  std::atomic<bool> expired{false};
  std::atomic<bool> finished{false};
  std::thread watchdog([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      PostMessage(window, WM_NULL);  // lets the pump look at `done` again
    }
    expired = true;
    PostMessage(window, WM_NULL);
  });
  const bool result = PumpUntil([&] { return done() || expired.load(); }) && done();
  finished = true;
  watchdog.join();
  PumpPending();
  return result;
}

}  // namespace terminal::testing

#endif  // TERMINAL_TESTS_TEST_SUPPORT_H_
