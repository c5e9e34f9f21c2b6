// The launcher's debug link and the comms-viewer program, two processes of
// one sandbox.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/comms_debug_link.h"
#include "app/registered_messages.h"
#include "winport/os/process.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace {

using namespace winport;

// Splits at each '\n' and adds no empty entry for a final one, so "a\nb\n" gives two lines and
// compares cleanly with a list of expected lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CommsViewerTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    // The viewer is a separate process, so sharing is switched on before any window exists or the
    // viewer starts.
    ASSERT_TRUE(ShareWindowsInSandbox());
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early, perhaps with the viewer still running. pid_
    // stays empty when a test never got as far as starting it.
    if (pid_) {
      TerminateProcess(*pid_, 9);
      WaitForProcess(*pid_, INFINITE);
    }
    StopSharingWindows();
    TempSandboxTest::TearDown();
  }

  // Starts the viewer writing to a pipe; its first line.
  std::string StartViewer() {
    int fds[2];
    // Both ends start out closed on exec, then the flag is cleared on the write end alone. The
    // viewer thus keeps that descriptor under the same number, which is what makes the /dev/fd
    // path valid there.
    if (::pipe2(fds, O_CLOEXEC) != 0) return "";
    ::fcntl(fds[1], F_SETFD, 0);  // the viewer inherits the write end
    ProcessOptions options;
    options.command_line = "comms-viewer /dev/fd/" + std::to_string(fds[1]);
    // The write end is closed here straight after the start. If this process kept its copy, the
    // read loop in RestOfOutput would never see end of file.
    pid_ = StartProcess(options);
    ::close(fds[1]);
    pipe_ = fds[0];
    std::string line;
    char c;
    while (::read(pipe_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }

  // The rest of the viewer's output, read to its end while this thread
  // answers what the viewer sends here.
  std::string RestOfOutput() {
    const std::string rest = winport::testing::CallFromOtherThread([this] {
      std::string text;
      char chunk[4096];
      for (ssize_t n; (n = ::read(pipe_, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
      return text;
    });
    ::close(pipe_);
    return rest;
  }

  std::optional<ProcessId> pid_;
  int pipe_ = -1;
};

TEST_F(CommsViewerTest, TheLauncherLinksTheViewerAndItsTraceArrives) {
  winport::testing::RecordingWindow login;
  ASSERT_TRUE(login.CreateTopLevel("Bootline", "Quillon Login"));
  const std::string first = StartViewer();
  ASSERT_TRUE(first.starts_with("comms-viewer: window 0x")) << first;
  // The handle is the last eight characters, read as hexadecimal: a line ending in "0x0001002A"
  // gives 0x1002A.
  const HWND viewer = static_cast<HWND>(std::stoul(first.substr(first.size() - 8), nullptr, 16));

  bootline::CommsDebugLink link;
  link.Link(login.hwnd());
  ASSERT_TRUE(link.linked());
  EXPECT_EQ(link.viewer(), viewer);
  const std::vector<std::uint8_t> packet = {0x01, 0x02, 0xAB};
  // 'Z' is 0x5A, and 40 bytes are more than the 32 the viewer prints, so this packet covers the
  // shortened form ending in " ...".
  const std::vector<std::uint8_t> reply(40, 'Z');
  link.SendData(bootline::kDebugOutgoingPacket, packet);
  link.SendData(bootline::kDebugIncomingTr, reply);

  // Closing the viewer makes it tell the login window to forget it.
  ASSERT_TRUE(PostMessage(viewer, WM_CLOSE));
  const std::vector<std::string> lines = Lines(RestOfOutput());
  // Exit code 0 shows that the viewer ended by itself after WM_CLOSE.
  EXPECT_EQ(WaitForProcess(*pid_, INFINITE), 0);
  const std::vector<std::string> expected = {
      Format("linked to the login window 0x%08X", login.hwnd()),
      "text: " + Format(u8"CommsDbg핸들 취득.....m_hCommsDbgWnd=[0x%08lX]", static_cast<unsigned long>(viewer)),
      "kind 3, 3 bytes: 01 02 AB",
      "kind 4, 40 bytes:" + [] {
        std::string hex;
        for (int i = 0; i < 32; ++i) hex += " 5A";
        return hex;
      }() + " ...",
  };
  EXPECT_EQ(lines, expected);
  const std::vector<winport::testing::Received> received = login.UserMessages();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, bootline::Messages().handle_control);
  // MAKELONG puts 3 in the low word and 0 in the high word, so wParam is 3.
  EXPECT_EQ(received[0].wParam, static_cast<WPARAM>(MAKELONG(3, 0)));
}

}  // namespace
