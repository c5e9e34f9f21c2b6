// Helpers of the terminal's tests: a sandbox root per test with the terminal's
// run-time path inside it, winport's recording window, scoped clock and
// responder, and a bounded wait for things that arrive over sockets.
#ifndef TERMINAL_TESTS_TEST_SUPPORT_H_
#define TERMINAL_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/linkboard/linkboard.h"
#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/ui/window.h"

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
      const std::string bytes = ReadHostFile(entry.path().lexically_relative(root()));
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

// Pumps this thread's messages until `done()`, or gives up after `real_ms` of
// real time (whatever clock winport runs on) so a failing test ends; then
// handles what is still pending.  `done()` is looked at after every message,
// so it should read what this thread's messages change; to wait for another
// thread, run its blocking wait through CallFromOtherThread.
inline bool WaitFor(const std::function<bool()>& done, int real_ms = 5000) {
  const bool met = winport::testing::PumpUntilPatient(done, std::chrono::milliseconds(real_ms));
  PumpPending();
  return met;
}

using winport::testing::CallFromOtherThread;

}  // namespace terminal::testing

#endif  // TERMINAL_TESTS_TEST_SUPPORT_H_
