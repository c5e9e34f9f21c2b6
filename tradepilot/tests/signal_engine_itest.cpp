// The signal engine's decisions: which signals become orders, the wait on
// the manual clock, the semi-automatic confirmation, the alarm and the test
// dialog.
#include "order_flow_fixture.h"
#include "semi_auto_order_dlg.h"
#include "signal_test_dlg.h"
#include "winport/audio/sound.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

// Each case stops the signal at a different check, and all must end alike: no order in the list,
// none waiting to be sent, and no request at the server.
TEST_F(OrderFlowTest, SignalsThatAreNotOrdered) {
  struct Case {
    const char* name;
    const char8_t* mode;
    int squared_today;
    const char8_t* link_mode;
    bool sending;
    terminal::FilledOrderSignal signal;
    int link_started_after;
  };
  // In the new-link case the exit raises LinkStarted to 1 although it is not ordered itself. In
  // the other cases the flag stays at 0.
  const Case kCases[] = {
      {"no such strategy", u8"자동", 0, u8"", true, Signal("LE", "Buy 2 at Market", "other"), 0},
      {"system beginning with '(' is used whole", u8"자동", 0, u8"", true, Signal("LE", "Buy 2 at Market", "(tt)"), 0},
      {"squared today", u8"자동", 1, u8"", true, Signal(), 0},
      {"first exit of a new link", u8"자동", 0, u8"신규연결", true, Signal("SX", "Buy 2 at Market"), 1},
      {"held", u8"보류", 0, u8"", true, Signal(), 0},
      {"sending off", u8"자동", 0, u8"", false, Signal(), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    strategy_.SquaredToday = c.squared_today;
    strategy_.LinkMode = cp949(c.link_mode);
    // Adding the strategy again also has to bring LinkStarted back to 0: the held case expects 0
    // straight after the case that set it to 1.
    AddStrategy(c.mode);
    // The button toggles sending, so it is clicked only when the state differs from what the case
    // wants.
    if (view_->sending() != c.sending) view_->send_button().UserClick();
    Fire(c.signal);
    winport::PumpPending();
    EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 0);
    EXPECT_EQ(terminal::CReadyOrderInfoManager::Instance().GetCount(), 0);
    EXPECT_EQ(terminal::CStrategyList::Instance().GetStrategy("tt")->LinkStarted, c.link_started_after);
  }
  EXPECT_TRUE(OrderRequests().empty());
}

// The counterpart of the new link's first exit: an entry raises the same flag but is ordered at
// once, as one request with a log entry for each of the three accounts.
TEST_F(OrderFlowTest, AnEntryOfANewLinkSetsTheFlagAndIsOrdered) {
  strategy_.LinkMode = cp949(u8"신규연결");
  AddStrategy(u8"자동");
  Fire(Signal("LE"));
  PumpUntilAnswered(1);
  EXPECT_EQ(terminal::CStrategyList::Instance().GetStrategy("tt")->LinkStarted, 1);
  EXPECT_EQ(OrderLog().size(), 3u);
}

TEST_F(OrderFlowTest, AWaitingSignalIsOrderedWhenItsTimerFires) {
  strategy_.SignalWaitOn = 1;
  strategy_.SignalWait = "3";
  AddStrategy(u8"자동");
  // The signal is only parked here. The wait is given in seconds, so "3" means 3000 ms on the
  // manual clock.
  Fire(Signal());
  ASSERT_EQ(view_->waiting_signals(), 1u);
  ASSERT_NE(view_->waiting_signal(12), nullptr);
  EXPECT_EQ(view_->waiting_signal(12)->order, "Buy 2 at Market");
  // One millisecond short of the wait nothing may happen; the next single step makes it 3000 and
  // fires the timer.
  clock_->Advance(2999);
  winport::PumpPending();
  EXPECT_EQ(view_->waiting_signals(), 1u);
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 0);
  clock_->Advance(1);
  ASSERT_TRUE(PumpUntilPatient([&] { return view_->waiting_signals() == 0; }));
  PumpUntilAnswered(1);  // the replay is ordered although the wait is still on
  EXPECT_EQ(OrderLog().size(), 3u);
}

TEST_F(OrderFlowTest, SemiAutomaticSignalsWaitForTheConfirmation) {
  struct Case {
    const char* name;
    winport::UINT button;
    std::size_t requests;
  };
  // The order of the cases matters: requests add up over the loop, so the refusal must come first
  // for its count to be 0 and the confirmation's to be 1.
  static const Case kCases[] = {{"refused", SemiAutoOrderDlg::kCancelButtonId, 0}, {"confirmed", SemiAutoOrderDlg::kOrderButtonId, 1}};
  AddStrategy(u8"반자동");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> shown;
    // The script runs while Fire has the dialog open, so it may use this pass's variables by
    // reference. It reads the texts before it clicks, because the click ends the dialog.
    responder_->ScriptDialog(SemiAutoOrderDlg::kTemplateId, [&](winport::Dialog& dialog) {
      auto& confirm = dynamic_cast<SemiAutoOrderDlg&>(dialog);
      shown = {confirm.title().text(), confirm.order_button().text(), confirm.grid().CellText(3, 1),
               confirm.grid().CellText(6, 1), confirm.grid().CellText(7, 2), confirm.grid().CellText(8, 3)};
      (c.button == SemiAutoOrderDlg::kOrderButtonId ? confirm.order_button() : confirm.cancel_button()).UserClick();
    });
    Fire(Signal("SE", "Sell 2 at Market"));
    if (c.requests) PumpUntilAnswered(c.requests);
    winport::PumpPending();
    // The title and the button follow the signal's side, here a sale. The 6 is the second
    // account's quantity: the signal's 2 times 3.
    EXPECT_EQ(shown, (std::vector<std::string>{cp949(u8"[반자동 매도주문]"), cp949(u8"매도주문"), "12345678",
                                               cp949(u8"매도"), "6", "0"}));
    EXPECT_EQ(OrderRequests().size(), c.requests);
  }
  EXPECT_EQ(view_->reorder_timer_id(), 10000);  // only automatic signals move it
}

// "Buy" without a number gives a quantity of 0. The orders are refused before sending, so there is
// no reply to wait for, but each account still gets its log entry.
TEST_F(OrderFlowTest, AnOrderWithoutQuantityIsRecordedAsRefusedAndNotSent) {
  AddStrategy(u8"자동");
  Fire(Signal("LE", "Buy"));
  winport::PumpPending();
  EXPECT_EQ(terminal::COrderListManager::Instance().GetCount(), 0);
  EXPECT_EQ(terminal::CReadyOrderInfoManager::Instance().GetCount(), 0);
  EXPECT_TRUE(OrderRequests().empty());
  const terminal::COrderLogList entries = OrderLog();
  // Ends the test if entries are missing; the loop below would otherwise pass on an empty list.
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.m_strQuantity, "0");
    EXPECT_EQ(entry.m_strState, cp949(u8"접수실패"));
  }
}

TEST_F(OrderFlowTest, AnAccountWithoutAMultiplierOrdersNothing) {
  // Only the first account has a usable multiplier: 2 times the signal's 2 gives 4. An empty
  // multiplier counts like "0", so the other two come to 0 and are refused in the log, while the
  // first is still sent.
  SetUpGroup({{"1111111131", "1111111131", "pw", "2"}, {"2222222231", "2222222231", "pw", ""},
              {"3333333331", "3333333331", "pw", "0"}});
  AddStrategy(u8"자동");
  Fire(Signal());
  PumpUntilAnswered(1);
  const auto sent = desk_->Orders();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].account, "1111111131");
  EXPECT_EQ(sent[0].quantity, 4);
  for (const auto& entry : OrderLog()) {
    if (entry.m_strAccount == "1111111131") continue;
    SCOPED_TRACE(entry.m_strAccount);
    EXPECT_EQ(entry.m_strQuantity, "0");
    EXPECT_EQ(entry.m_strState, cp949(u8"접수실패"));
  }
  // Three entries in all, so the loop above did check both refused accounts.
  EXPECT_EQ(OrderLog().size(), 3u);
}

TEST_F(OrderFlowTest, EveryAutomaticOrderStartsTheAlarm) {
  terminal::CConfigData::Instance().SetAlarmAuto(1);
  terminal::CConfigData::Instance().SetAlarmAutoFile("C:\\Sounds\\auto.wav");
  AddStrategy(u8"자동");
  // The list of played sounds outlives a single test, so it is emptied just before the signal.
  winport::ClearPlayedSounds();
  Fire(Signal());
  const auto played = winport::PlayedSounds();
  // One signal makes three orders and so three sounds. They are read without pumping messages,
  // which means they start during Fire and not when the server answers.
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(played[0].file, "C:\\Sounds\\auto.wav");
  EXPECT_EQ(played[0].flags, winport::SND_ASYNC);
}

TEST_F(OrderFlowTest, TheTestDialogFiresItsSignal) {
  // The strategy gets a name of its own, so the signal can match it only if the dialog passes on
  // the system name typed below.
  strategy_.Name = "mine";
  AddStrategy(u8"자동");
  std::string default_order;
  responder_->ScriptDialog(SignalTestDlg::kTemplateId, [&](winport::Dialog& dialog) {
    auto& test = dynamic_cast<SignalTestDlg&>(dialog);
    default_order = test.edit(SignalTestDlg::kOrder).text();
    // Only the system field is changed. The order text and the other fields go out with what the
    // dialog shows on opening.
    test.edit(SignalTestDlg::kSystem).set_text("mine");
    dialog.ClickButton(winport::IDOK);
  });
  view_->test_button().UserClick();
  PumpUntilAnswered(1);
  EXPECT_EQ(default_order, "Buy 2 at Market");
  const terminal::CRequestOrder* order = terminal::COrderListManager::Instance().GetOrder("1");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->m_strSymbol, "/KS9Z");
  EXPECT_EQ(order->m_strSignalPrice, "99.05");
  EXPECT_EQ(order->m_strSystem, "mine");
}

}  // namespace
}  // namespace tradepilot::testing
