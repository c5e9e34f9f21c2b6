// The screen's start: the TradeStation gate, accounts and the password
// warning, the risk-notice consent over the simulated trading server, the
// order-log clean-up, the test button, and a notice or a log the disk
// refuses.
#include <cerrno>
#include <memory>

#include "risk_notice_dlg.h"
#include "screen_fixture.h"
#include "screen_host_wnd.h"
#include "terminal/logbook/logbook.h"
#include "terminal/userstore/config_data.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/base/text.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

// A view that records the timers its own handler would ignore.
class TimerRecordingView : public TradepilotView {
 public:
  // The view does not own the list, so the list must outlive the view.
  explicit TimerRecordingView(std::vector<std::uintptr_t>* timers) : timers_(timers) {}
  // Replaces the screen's timer handling completely: ids are noted and no timer work is done.
  void OnTimer(std::uintptr_t id) override { timers_->push_back(id); }

 private:
  std::vector<std::uintptr_t>* timers_;
};

TEST_F(ScreenTest, WithoutTradeStationOnlyTheBoxShowsAndTheFrameCloses) {
  // The fixture installs this key for every test, so the test has to take it away again before the
  // start.
  ASSERT_EQ(winport::RegDeleteKey(winport::HKEY_CURRENT_USER, kTradeStationKey), winport::ERROR_SUCCESS);
  // An account without a password would normally bring up the password warning. That only the one
  // box shows proves that the start stopped before it looked at the accounts.
  terminal::SaveLinkAccounts({{"1234567831", "kim", ""}});
  TradepilotView* view = StartScreen();
  ASSERT_NE(view, nullptr);
  const auto boxes = responder_->boxes();
  ASSERT_EQ(boxes.size(), 1u);  // no password warning either
  EXPECT_EQ(boxes[0].text, cp949(u8"TradeStation이 설치된 PC에서만 이용하실 수 있습니다.\n"));
  // The screen is still created; it asks its frame to close by a message. FrameCloses handles
  // pending messages before it counts, so a posted close is included.
  EXPECT_EQ(FrameCloses(), 1u);
  EXPECT_TRUE(responder_->dialogs().empty());
  // From here on the checks show that nothing behind the gate was set up: no order log, no tabs,
  // no accounts and no request to the server.
  EXPECT_EQ(view->order_log_manager(), nullptr);
  EXPECT_TRUE(view->tab().captions().empty());
  EXPECT_EQ(terminal::CAccountData::s_InstanceAccount.GetAccountCount(), 0);
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(ScreenTest, FuturesAccountsAreAddedAndUnsavedPasswordsNamed) {
  // With the consent already stored no notice opens, so the password warning is the only box.
  AgreeBefore();
  ASSERT_TRUE(terminal::SaveLinkAccounts({
      {"1234567831", "kim", "secret"},  // saved: not named
      {"2345678931", "lee", "0"},       // "0" counts as unsaved
      {"12345678", "park", ""},         // eight characters: skipped
      {"123456789", "choi", ""},        // nine, not ending in 31: skipped
      {"3456789031", "kang", ""},
  }));
  ASSERT_NE(StartScreen(), nullptr);
  const terminal::CAccountData& accounts = terminal::CAccountData::s_InstanceAccount;
  ASSERT_EQ(accounts.GetAccountCount(), 3);
  const terminal::ACCOUNT_DATA* lee = accounts.Find("2345678931");
  ASSERT_NE(lee, nullptr);
  EXPECT_EQ(lee->m_strName, "lee");
  EXPECT_EQ(lee->m_strType, cp949(u8"코스피선물"));
  EXPECT_EQ(lee->m_strMask, "###-##-######");
  EXPECT_EQ(lee->m_strMultiplier, "1");
  const auto boxes = responder_->boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // One box names both accounts, with the closing 31 cut off: 2345678931 becomes 23456789. A
  // password of "0" is treated like an empty one.
  EXPECT_EQ(boxes[0].text, cp949(u8"'기능->계좌비밀번호 관리' 메뉴에서 다음 계좌의 비밀번호를 저장하세요.\n\n") +
                               "[ 23456789 ]\n[ 34567890 ]\n");
  EXPECT_EQ(boxes[0].caption, cp949(u8"비밀번호"));
  EXPECT_EQ(boxes[0].Icon(), winport::MB_ICONEXCLAMATION);
  EXPECT_NE(boxes[0].owner, 0u);
}

TEST_F(ScreenTest, OnlyAnEarlierConsentOfOneSkipsTheNotice) {
  struct Case {
    const char* name;
    const char* tag;
    bool notice;
  };
  static const Case kCases[] = {
      {"agreed", "1", false}, {"never asked", "", true}, {"refused", "0", true}, {"text", "yes", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Only the exact text "1" counts as consent. An empty tag, "0" and other text all bring the
    // notice up again.
    terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, "TRADESTATION", c.tag);
    // Clears what the previous case recorded, so the dialog count below belongs to this case. It
    // comes before the new script is set.
    responder_->Clear();
    responder_->ScriptDialog(RiskNoticeDlg::kTemplateId, [](winport::Dialog& d) { d.EndDialog(winport::IDCANCEL); });
    TradepilotView* view = StartScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(responder_->dialogs().size(), c.notice ? 1u : 0u);
    EXPECT_EQ(view->auto_order_started(), !c.notice);
    // Every case needs a new screen because the tag is read at the start. Setting the host to null
    // also keeps TearDown from destroying the same screen twice.
    DestroyScreen(host_);
    host_ = nullptr;
  }
  // The frame is shared by the four cases and its record is not cleared, so the three cancelled
  // notices add up here.
  EXPECT_EQ(FrameCloses(), 3u);  // each cancelled notice closes the frame
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(ScreenTest, AcceptedNoticeSendsTheConsentTrAndItsYesStartsAutomaticOrdering) {
  WriteHostFile("C/Terminal/System/warning.txt", cp949(u8"투자 위험\r\n고지\r\n"));
  std::string notice_text;
  // The text is taken while the notice is still open; OK then sets off the consent request.
  responder_->ScriptDialog(RiskNoticeDlg::kTemplateId, [&](winport::Dialog& d) {
    notice_text = dynamic_cast<RiskNoticeDlg&>(d).notice_text();
    d.EndDialog(winport::IDOK);
  });
  std::vector<std::uintptr_t> timers;
  // StartScreen would create the ordinary view, so this one is started directly. The test ends it
  // through its window on the last line, and host_ stays null, which leaves TearDown no screen to
  // destroy.
  auto* view = new TimerRecordingView(&timers);
  ASSERT_TRUE(StartView(*view, screen_window_.hwnd()));
  // The file's CR LF line ends reach the notice as plain LF.
  EXPECT_EQ(notice_text, cp949(u8"투자 위험\n고지\n"));
  // Pressing OK is not enough: ordering starts only when the server's reply has come in, which the
  // next line waits for.
  EXPECT_FALSE(view->auto_order_started());
  ASSERT_TRUE(PumpUntilPatient([&] { return view->auto_order_started(); }));

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].tr_code, "PIIO3724");
  EXPECT_EQ(requests[0].request_type, 'T');
  EXPECT_EQ(requests[0].request_kind, 5);
  EXPECT_EQ(requests[0].window_id, view->major_id());
  // The body is the eight characters of the user id set by the fixture, followed by three more, 11
  // bytes in all. A character array is used because a string literal would add a terminating zero
  // to the size.
  const char expected_body[] = {'t', 'r', 'a', 'd', 'e', 'r', '0', '1', '5', '0', '1'};
  // The size must match before the loop, which reads both sides by the same index.
  ASSERT_EQ(requests[0].body.size(), sizeof expected_body);
  for (std::size_t i = 0; i < sizeof expected_body; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[0].body[i], expected_body[i]);
  }
  // The stored tag is what lets the next start skip the notice.
  EXPECT_EQ(terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "TRADESTATION"), "1");
  EXPECT_EQ(view->order_control().calls().size(), 1u);  // method 1, once

  // Nothing at 9999 ms, the first tick at 10000 and the second after another 10000: the timer
  // repeats every ten seconds.
  clock_->Advance(9999);
  winport::PumpPending();
  EXPECT_TRUE(timers.empty());
  clock_->Advance(1);
  winport::PumpPending();
  clock_->Advance(10000);
  winport::PumpPending();
  EXPECT_EQ(timers, (std::vector<std::uintptr_t>{kForcedSquareTimer, kForcedSquareTimer}));
  EXPECT_EQ(FrameCloses(), 0u);
  winport::DestroyWindow(view->hwnd());
}

TEST_F(ScreenTest, AConsentReplyOtherThanOneClosesTheFrame) {
  // The same exchange, but the server answers '0'. No dialog script is set, so the responder's
  // default answer closes the notice, and it has to count as acceptance for this reply to come at
  // all.
  server_.SetHandler(sim::kConsentTrCode, sim::ConsentReplyHandler('0'));
  // With the notice file in place there is no file error, so the first box is the one about the
  // consent.
  WriteHostFile("C/Terminal/System/warning.txt", "notice\r\n");
  TradepilotView* view = StartScreen();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(PumpUntilPatient([&] { return !responder_->boxes().empty(); }));
  const auto boxes = responder_->boxes();
  EXPECT_EQ(boxes[0].text, cp949(u8"위험공지에 동의하신 후에 사용하실수 있습니다."));
  EXPECT_EQ(boxes[0].caption, cp949(u8"TS자동주문"));
  EXPECT_EQ(FrameCloses(), 1u);
  EXPECT_FALSE(view->auto_order_started());
  // The tag stays empty, so the next start shows the notice again.
  EXPECT_EQ(terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "TRADESTATION"), "");
}

TEST_F(ScreenTest, ANoticeFileThatCannotBeOpenedOrReadShowsTheFileErrorAndAnEmptyNotice) {
  const std::string not_found = "'C:\\Terminal\\System\\warning.txt' was not found.";
  struct Case {
    const char* name;
    bool present;
    int read_error;  // 0: reads as the disk has it
    std::string box;
  };
  // A file the user may not open is reported like a missing one. Only a file that opens and then
  // fails while being read gets the other text.
  const Case kCases[] = {
      {"missing", false, 0, not_found},
      {"closed to the user", true, EACCES, not_found},
      {"failing while read", true, EIO, "Unable to load warning.txt"},
  };
  const std::filesystem::path notice = "C/Terminal/System/warning.txt";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Removes the file the previous case left; with none there, remove just returns false.
    std::filesystem::remove(root() / notice);
    if (c.present) WriteHostFile(notice, "notice\r\n");
    // A new disk for each case, so a read error set for one does not carry over to the next.
    auto disk = std::make_shared<winport::testing::FaultyFileSystem>();
    if (c.read_error != 0) disk->MakeUnreadable(root() / notice, c.read_error);
    const winport::testing::ScopedFileSystem faulty(disk);
    responder_->Clear();
    // Starting from "unset" shows that the dialog did open: had it not, an empty text would pass
    // the check below unnoticed.
    std::string notice_text = "unset";
    responder_->ScriptDialog(RiskNoticeDlg::kTemplateId, [&](winport::Dialog& d) {
      notice_text = dynamic_cast<RiskNoticeDlg&>(d).notice_text();
      d.EndDialog(winport::IDCANCEL);
    });
    ASSERT_NE(StartScreen(), nullptr);
    EXPECT_EQ(notice_text, "");
    const auto boxes = responder_->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("warning.txt"), std::string::npos);
    EXPECT_EQ(boxes[0].text, c.box);
    DestroyScreen(host_);
    host_ = nullptr;
  }
}

TEST_F(ScreenTest, ALogThatCannotBeWrittenStopsNothingAndItsLinesFollowOnceItCan) {
  // With the consent stored, automatic ordering starts at once, and that start writes the log line
  // looked for at the end.
  AgreeBefore();
  auto disk = std::make_shared<winport::testing::FaultyFileSystem>();
  disk->MakeUnwritable(root() / "C/Terminal/user/log");
  {
    // The disk refuses the log folder only inside this block. The screen must start all the same,
    // and the flush reports 0 because nothing could be written.
    const winport::testing::ScopedFileSystem faulty(disk);
    TradepilotView* view = StartScreen();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->auto_order_started());
    EXPECT_EQ(terminal::FFlushLog(), 0);
  }
  // With the ordinary file system back, the flush reports 1 and writes the lines held since the
  // failure. The file is named after the manual clock's date.
  EXPECT_EQ(terminal::FFlushLog(), 1);
  EXPECT_NE(ReadHostFile("C/Terminal/user/log/20260105.txt").find(cp949(u8"자동주문시작")), std::string::npos);
}

TEST_F(ScreenTest, TheTestButtonShowsOnlyForExactlyOne) {
  AgreeBefore();
  struct Case {
    const char* name;
    const char* ini;
    bool shown;
  };
  // The setting is compared as text, not as a number: the quotes keep the blank in " 1", and "01"
  // is not "1" either.
  static const Case kCases[] = {
      {"one", "[TEST_ENV]\r\nTEST_DLG_ON=1\r\n", true},
      {"blank and one", "[TEST_ENV]\r\nTEST_DLG_ON=\" 1\"\r\n", false},
      {"zero one", "[TEST_ENV]\r\nTEST_DLG_ON=01\r\n", false},
      {"no file", nullptr, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without this the last case would still find the file of the case before it.
    std::filesystem::remove(root() / "C/Terminal/System/TSOrderConfig.ini");
    if (c.ini) WriteHostFile("C/Terminal/System/TSOrderConfig.ini", c.ini);
    TradepilotView* view = StartScreen();
    ASSERT_NE(view, nullptr);
    // Tests the button's own style bit. Whether it can really be seen would also depend on the
    // windows around it.
    EXPECT_EQ((winport::GetWindowStyle(view->test_button().hwnd()) & winport::WS_VISIBLE) != 0, c.shown);
    DestroyScreen(host_);
    host_ = nullptr;
  }
}

TEST_F(ScreenTest, TheStartDeletesOldOrdersButNeverTodaysWhateverTheTerm) {
  AgreeBefore();
  terminal::CConfigData& config = terminal::CConfigData::Instance();
  terminal::CUserDataMng& store = terminal::CUserDataMng::Instance();
  ASSERT_EQ(store.Init("TSAutoOrder_QZ"), 1);
  config.SetUserId("trader01");
  config.SetSecurities(cp949(u8"Velcor증권"));
  config.SetAutoDelete(1);
  config.SetPreserveTerm(0);
  // The settings and both orders must be stored before the screen starts, because the clean-up is
  // part of the start.
  ASSERT_EQ(store.SaveOrderConfigData(), 1);
  for (const char* time : {"20260105080000", "20251120090000"}) {  // today and 46 days ago
    terminal::CRequestOrder order;
    // Both orders have the same key and both must be accepted, so a key may come up again on
    // another day.
    order.m_strOrderKey = "1";
    order.m_strAccount = "1234567831";
    order.m_strOrderTime = time;
    order.m_strUserId = "trader01";
    order.m_strSecurities = cp949(u8"Velcor증권");
    ASSERT_EQ(store.AddOrder(order), 1);
  }
  terminal::CUserDataMng::DestroyInstance();

  ASSERT_NE(StartScreen(), nullptr);
  terminal::COrderLogList kept;
  // The range takes in both order times, and user and firm match both, so only the clean-up can
  // have brought the result down to one. The order kept is today's, even with a term of 0.
  EXPECT_EQ(store.GetOrderLog(kept, "20200101000000", "20301231235959", cp949(u8"Velcor증권"), "trader01", "", "",
                              ""),
            1);
}

TEST_F(ScreenTest, AMissingRegistrationToolIsReportedAndTheStartGoesOn) {
  AgreeBefore();
  // The fixture copied the tool into the common folder; this takes that copy away.
  std::filesystem::remove(winport::MapPath("C:\\Program Files\\VelcorCommon") / "Regsvr32");
  TradepilotView* view = StartScreen();
  ASSERT_NE(view, nullptr);
  const auto boxes = responder_->boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // A result of 0 from rfind with position 0 means that the box begins with this text. What
  // follows it is left unchecked.
  EXPECT_EQ(boxes[0].text.rfind(cp949(u8"OCX 파일을 등록할 수 없습니다.\r\n우선 TradeStation이 설치되었는지 확인해 주십시오."), 0),
            0u);
  // Unlike a missing TradeStation this is no gate: after the box the settings dialog is created
  // and automatic ordering starts.
  EXPECT_NE(view->config_dlg(), nullptr);
  EXPECT_TRUE(view->auto_order_started());
}

}  // namespace
}  // namespace tradepilot::testing
