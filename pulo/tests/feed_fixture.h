// A running feed for tests: its own sandbox with a configuration folder and a
// packet layout, a manual clock, a scripted responder that records message
// boxes, the zone pinned to Korea, an application object created on the
// test's thread and the terminal's communication window bound to it.
#ifndef PULO_TESTS_FEED_FIXTURE_H_
#define PULO_TESTS_FEED_FIXTURE_H_

#include <string>
#include <string_view>

#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"
#include "realtime_app.h"
#include "terminal_host.h"
#include "winport/os/clock.h"
#include "winport/shell/message_box.h"
#include "winport/os/system_time.h"

namespace pulo::testing {

// S01: key 6, data 100 (CODE 6, PRICE 6, VOLUME 88).  K08: key 8.  T04: key
// 4.  B01: data 2110, too big for a whole-record block, with a field too big
// for a field block.
inline constexpr char kTestLayout[] =
    "BEGIN_DATA_MAP\nS01,Stock quote\nKEY_BEGIN\ncode,CODE,char,6\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,char,6\nprice,PRICE,num,6\nvolume,VOLUME,num,88\nDATA_END\nEND_DATA_MAP\n"
    "BEGIN_DATA_MAP\nK08,Long key\nKEY_BEGIN\ncode,CODE,char,8\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,char,8\nDATA_END\nEND_DATA_MAP\n"
    "BEGIN_DATA_MAP\nT04,Short key\nKEY_BEGIN\ncode,CODE,char,4\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,char,4\nDATA_END\nEND_DATA_MAP\n"
    "BEGIN_DATA_MAP\nB01,Big\nKEY_BEGIN\ncode,CODE,char,6\nKEY_END\n"
    "DATA_BEGIN\ncode,CODE,char,6\nblob,BLOB,char,2100\ntick,TICK,num,4\nDATA_END\nEND_DATA_MAP\n";

// The data of an S01 record: code, price and a volume padded to 88 bytes.
inline std::string QuoteData(std::string_view code, std::string_view price, std::string_view volume = "1") {
  std::string data = std::string(code) + std::string(price) + std::string(volume);
  data.resize(100, '0');
  return data;
}

class FeedTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    winport::testing::TempSandboxTest::SetUp();
    winport::SetUtcOffsetMinutes(540);
    WriteHostFile("C/feed/Pulocfg.ini", "[PULO]\r\nCFG-FILE=layout.dat\r\n");
    WriteHostFile("C/feed/layout.dat", kTestLayout);
    app_.SetConfigDirectory("C:\\feed");
  }

  void TearDown() override {
    app_.Destroy();
    winport::SetUtcOffsetMinutes(std::nullopt);
    winport::testing::TempSandboxTest::TearDown();
  }

  // Creates the feed and binds the communication window to it.
  void StartFeed() {
    app_.Create();
    if (comm_.hwnd() == 0) {
      ASSERT_TRUE(comm_.CreateTopLevel());
    }
    hidden_ = app_.SetSocketHandle(comm_.hwnd());
    ASSERT_NE(hidden_, 0u);
  }

  void TurnTracesOn(std::string_view step, std::string_view stepc) {
    WriteHostFile("C/WINDOWS/Morvex.ini",
                  "[DEBUG_PULO]\r\nSTEP=" + std::string(step) + "\r\nSTEPC=" + std::string(stepc) + "\r\n");
  }

  // Today's trace file (UTC 2026-01-05 on the manual clock).
  std::string TraceFile() const { return ReadHostFile("C/Logs/RTFLOG20260105.log"); }

  winport::testing::ScopedManualClock clock_;
  winport::testing::ScopedResponder responder_;
  RealtimeApp app_;
  CommunicationWindow comm_;
  winport::HWND hidden_ = 0;
};

}  // namespace pulo::testing

#endif  // PULO_TESTS_FEED_FIXTURE_H_
