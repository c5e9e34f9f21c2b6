// The fixture of the tests that send one query TR at a time over a loopback
// socket to the simulated trading server: a sandbox, the server (a test sets
// its desks' handlers), the communication library pointed at it, and a
// window that keeps every reply it is sent.  TearDown shuts the library down.
#ifndef TRADEPILOT_TESTS_TR_QUERY_FIXTURE_H_
#define TRADEPILOT_TESTS_TR_QUERY_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "terminal/commgate/commgate.h"
#include "terminal/messages.h"
#include "trading_server.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/temp_sandbox.h"

namespace tradepilot {

class TrQueryTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    ASSERT_TRUE(server_.listening());
    terminal::CommSetServer("127.0.0.1", server_.port());
    ASSERT_TRUE(window_.CreateTopLevel());
    window_.handler = [this](winport::UINT message, winport::WPARAM, winport::LPARAM lParam)
        -> std::optional<winport::LRESULT> {
      if (message == terminal::UM_TRDATA) replies_.push_back(*reinterpret_cast<const terminal::TR_REPLY_INFO*>(lParam));
      return std::nullopt;
    };
  }
  void TearDown() override {
    terminal::CommShutdown();
    TempSandboxTest::TearDown();
  }

  // Sends `request` and waits for its reply.
  terminal::TR_REPLY_INFO Send(std::unique_ptr<terminal::TR_REQUEST_INFO> request) {
    terminal::TrRequestList list;
    list.push_back(std::move(request));
    const std::size_t before = replies_.size();
    EXPECT_EQ(terminal::CommRequestData(window_.hwnd(), std::move(list), 0, 0, -1, 1), terminal::kCommSent);
    EXPECT_TRUE(winport::testing::PumpUntilPatient([&] { return replies_.size() > before; }));
    return replies_.empty() ? terminal::TR_REPLY_INFO{} : replies_.back();
  }

  sim::TradingServer server_;
  winport::testing::RecordingWindow window_;
  std::vector<terminal::TR_REPLY_INFO> replies_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_TESTS_TR_QUERY_FIXTURE_H_
