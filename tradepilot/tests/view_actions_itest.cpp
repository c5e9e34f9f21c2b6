// The started screen: the send toggle, the tab with its save question, the
// layout rule, the colour refresh, the exports and the shutdown.
#include "page_command.h"
#include "screen_fixture.h"
#include "strategy_name_dlg.h"
#include "terminal/logbook/logbook.h"
#include "terminal/userstore/config_data.h"
#include "terminal/utilbox/util.h"
#include "terminal/utilbox/window_registry.h"
#include "ts_matching_dlg.h"
#include "winport/base/text.h"

namespace tradepilot::testing {
namespace {

using winport::cp949;

// Searches the control's recorded calls for an invoke of `dispid`. With the default index of -1
// the arguments do not matter; otherwise the first argument must equal `index`, and a call without
// arguments is passed over. Invoked(tab, kTabSelect, 1) is thus true only if tab 1 was selected
// through the control.
bool Invoked(const winport::Control& control, int dispid, std::int64_t index = -1) {
  for (const winport::ControlCall& call : control.calls()) {
    if (call.kind != winport::ControlCall::kInvoke || call.dispid != dispid) continue;
    if (index < 0 || (!call.args.empty() && winport::VariantToInt(call.args[0]) == index)) return true;
  }
  return false;
}

// Starts the whole screen for each test, with the agreement given beforehand. The view belongs to
// the screen, so view_ must not be used once DestroyScreen has closed it.
class StartedScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AgreeBefore();
    view_ = StartScreen();
    ASSERT_NE(view_, nullptr);
  }
  TradepilotView* view_ = nullptr;
};

TEST_F(StartedScreenTest, StartsStoppedWithItsTabsAndTheFirstPage) {
  EXPECT_FALSE(view_->sending());
  EXPECT_EQ(view_->send_button().text(), cp949(u8"전송중단"));
  EXPECT_EQ(view_->state_label().text(), cp949(u8"자동주문이 \"전송중단\" 상태입니다."));
  // The order of the captions fixes the tab indices the other tests use: 0 for the order log, 1
  // for the strategies, 2 for the settings.
  EXPECT_EQ(view_->tab().captions(),
            (std::vector<std::string>{cp949(u8"주문진행현황"), cp949(u8"전략/계좌 관리"), cp949(u8"환경설정")}));
  ASSERT_NE(view_->config_dlg(), nullptr);
  EXPECT_TRUE(winport::GetWindowStyle(view_->order_log_manager()->hwnd()) & winport::WS_VISIBLE);
  EXPECT_FALSE(winport::GetWindowStyle(view_->config_dlg()->hwnd()) & winport::WS_VISIBLE);
  EXPECT_EQ(terminal::FGetWindowObject("StrategyManager"), view_->strategy_manager());
  // The shared utility object writes to the view's own message label, so both must refer to the
  // same window.
  EXPECT_EQ(terminal::CUtil::s_InstanceUtil.m_pMessageLabel.hwnd(), view_->message_label().hwnd());
  EXPECT_EQ(winport::SendMessage(view_->hwnd(), UM_VIEW_PING), 1);
  // An answer of 1 tells the system that the background needs no further erasing.
  EXPECT_EQ(winport::SendMessage(view_->hwnd(), winport::WM_ERASEBKGND), 1);
}

TEST_F(StartedScreenTest, TheSendButtonTogglesStateColoursAndLog) {
  struct Step {
    const char8_t* caption;
    const char8_t* state;
    std::int64_t colour;
    const char8_t* log;
  };
  // The steps depend on their order: the screen starts stopped, so the first click starts sending
  // and the second stops it again.
  static const Step kSteps[] = {
      {u8"전송중", u8"자동주문이 \"전송\" 상태입니다.", 152, u8"전송중 버튼 상태"},
      {u8"전송중단", u8"자동주문이 \"전송중단\" 상태입니다.", 176, u8"전송중단 버튼 상태"},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(winport::utf8(cp949(step.caption)));
    // A new capture for each step keeps the count of one line tied to that step's single click.
    terminal::LogCapture log;
    view_->send_button().UserClick();
    EXPECT_EQ(view_->send_button().text(), cp949(step.caption));
    EXPECT_EQ(view_->state_label().text(), cp949(step.state));
    const auto& button = view_->send_button().properties();
    EXPECT_EQ(winport::VariantToInt(button.at(terminal::dispid::kButtonStyle)), 25);
    EXPECT_EQ(winport::VariantToInt(button.at(terminal::dispid::kButtonColour)), step.colour);
    EXPECT_EQ(winport::VariantToInt(view_->state_label().properties().at(terminal::dispid::kLabelColour)), step.colour);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, cp949(step.log));
    EXPECT_EQ(log.lines()[0].source, "view_controls");
  }
}

TEST_F(StartedScreenTest, ButtonsOpenScreensAndTabsShowOnePage) {
  std::vector<std::string> opened;
  // The frame gets the screen number as a text pointer in lParam. It is copied into a string at
  // once, and the message then takes its normal course.
  frame_.handler = [&opened](winport::UINT message, winport::WPARAM, winport::LPARAM lParam)
      -> std::optional<winport::LRESULT> {
    if (message == terminal::UM_OPEN_SCREEN) opened.emplace_back(reinterpret_cast<const char*>(lParam));
    return std::nullopt;
  };
  for (winport::UINT id : {kManualOrderButtonId, kAccountStatusButtonId}) {
    auto* button = dynamic_cast<terminal::VQButton*>(winport::FromHandle(winport::GetDlgItem(view_->hwnd(), id)));
    ASSERT_NE(button, nullptr);
    button->UserClick();
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"0520", "0548"}));

  const TabPage* pages[] = {view_->order_log_manager(), view_->strategy_manager(), view_->config_dlg()};
  // Going from 2 down to 0 makes each selection a real change, since the screen starts on tab 0.
  for (int index : {2, 1, 0}) {
    SCOPED_TRACE(index);
    view_->tab().UserSelect(index);
    EXPECT_EQ(view_->current_tab(), index);
    // Checks all three pages each time, so a page that stays visible behind the selected one is
    // caught too.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ((winport::GetWindowStyle(pages[i]->hwnd()) & winport::WS_VISIBLE) != 0, i == index);
    }
  }
}

TEST_F(StartedScreenTest, TheLinkButtonAndTheLinkCheckShowTheLinkModeDialog) {
  auto* button = dynamic_cast<terminal::VQButton*>(
      winport::FromHandle(winport::GetDlgItem(view_->hwnd(), kTSMatchingButtonId)));
  ASSERT_NE(button, nullptr);
  // One script serves each opening of this dialog and cancels it, so no link mode is stored.
  responder_->ScriptDialog(TSMatchingDlg::kTemplateId,
                           [](winport::Dialog& d) { static_cast<TSMatchingDlg&>(d).cancel_button().UserClick(); });
  button->UserClick();  // whatever the setting
  view_->ShowTSMatching();  // the setting is off
  terminal::CConfigData::Instance().SetTSMatching(1);
  view_->ShowTSMatching();
  // The setting lives in a shared object, so it is switched off again once the test has used it.
  terminal::CConfigData::Instance().SetTSMatching(0);
  // Three requests give two dialogs: the button opens one even with the setting off, while
  // ShowTSMatching opens one only with the setting on.
  EXPECT_EQ(responder_->dialogs(), (std::vector<winport::UINT>{TSMatchingDlg::kTemplateId, TSMatchingDlg::kTemplateId}));
}

// While automatic orders are being sent, the pages store nothing that the
// sending reads.
TEST_F(StartedScreenTest, PagesRefuseToSaveWhileSending) {
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  // The group has to be stored before the editor is reloaded, so that the group combo can offer it
  // as entry 0.
  ASSERT_EQ(terminal::CUserDataMng::Instance().AddGroup("G1", cp949(u8"코스피선물"), "1", config.GetSecurities(),
                                                        config.GetUserId()),
            1);
  StrategyEditorDlg& editor = *view_->strategy_manager()->strategy_editor();
  winport::SendMessage(editor.hwnd(), UM_PAGE_COMMAND, kPageReload, 0);
  // Adding a strategy asks for its name in a dialog, so the script must be in place before the add
  // button is clicked.
  responder_->ScriptDialog(StrategyNameDlg::kTemplateId, [](winport::Dialog& dialog) {
    auto& name = static_cast<StrategyNameDlg&>(dialog);
    name.name_edit().set_text("S1");
    name.add_button().UserClick();
  });
  editor.add_button().UserClick();
  editor.code().set_text("101W3000");
  editor.combo(StrategyEditorDlg::kGroupComboId)->UserSelect(0);

  view_->send_button().UserClick();
  ASSERT_TRUE(view_->sending());
  // Drops the boxes and dialogs recorded so far; the counts below then cover only the three
  // refused attempts.
  responder_->Clear();
  editor.save_button().UserClick();
  // Sends the group page the same save command the view uses; a result of 0 means nothing was
  // saved.
  EXPECT_EQ(winport::SendMessage(view_->strategy_manager()->group_editor()->hwnd(), UM_PAGE_COMMAND, kPageSave,
                                 reinterpret_cast<winport::LPARAM>("SAVEGROUP")),
            0);
  view_->config_dlg()->delete_button().UserClick();
  const auto boxes = responder_->boxes();
  // One box for each way in: the editor's save button, the group page's save command and the
  // delete button on the settings page.
  ASSERT_EQ(boxes.size(), 3u);
  for (const auto& box : boxes) EXPECT_EQ(box.text, cp949(u8"자동주문 전송중입니다."));
  EXPECT_EQ(boxes[0].type, winport::MB_ICONWARNING);
  EXPECT_TRUE(responder_->dialogs().empty()) << "no notice before a refused save";
  // The refused save keeps the edit marked as unsaved, so the click after sending has stopped
  // still has something to store.
  EXPECT_EQ(editor.modified(), 1);

  view_->send_button().UserClick();  // stopped: the same click saves
  responder_->Clear();
  editor.save_button().UserClick();
  EXPECT_EQ(responder_->dialogs(), std::vector<winport::UINT>{SymbolNoticeDlg::kTemplateId});
  // The group chosen before the refusal is the one stored, so the refusal lost none of the input.
  EXPECT_EQ(terminal::CStrategyList::Instance().GetStrategy("S1")->Group, "G1");
}

// The strategy tab is left while its editor holds changes.
class TabSaveQuestionTest : public StartedScreenTest {
 protected:
  // Puts two recording windows in the place of the editors, so a test sees which command the view
  // sends and decides its result. The manager keeps its real pages, and these still hold the
  // unsaved state that makes the view ask.
  void SetUp() override {
    StartedScreenTest::SetUp();
    for (auto* editor : {&strategy_editor_, &group_editor_}) {
      ASSERT_TRUE(editor->CreateTopLevel());
      editor->handler = [this, editor](winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam)
          -> std::optional<winport::LRESULT> {
        if (message != UM_PAGE_COMMAND) return std::nullopt;
        const char* text = reinterpret_cast<const char*>(lParam);
        // A discard comes without a text, and a null pointer must not be made into a string, so it
        // is recorded as "(none)".
        commands_.push_back({editor == &strategy_editor_ ? "strategy" : "group", wParam, text ? text : "(none)"});
        // Read when the command arrives, so a test can change the result after the handler has
        // been set.
        return save_result_;
      };
    }
    // The real editors registered these names when the screen started, so the recorders can take
    // them over only after the base SetUp.
    terminal::FRegWindow(kStrategyEditorName, &strategy_editor_);
    terminal::FRegWindow(kStrategyGroupName, &group_editor_);
    view_->tab().UserSelect(1);
    // Forgets the selection made here, so that a later kTabSelect call can come only from the view
    // putting the tab back.
    view_->tab().ClearCalls();
  }

  // Shows the manager's page `selector` and makes an edit there, as the user does.
  void MarkChanged(int selector) {
    StrategyManager& manager = *view_->strategy_manager();
    // Resets both real pages first. The recorders take the save and discard commands, so an edit
    // from the case before would still be there, and the radio click below could bring up the
    // manager's own question. The messages go straight to the pages' handles, so the recorders do
    // not see them.
    winport::SendMessage(manager.strategy_editor()->hwnd(), UM_PAGE_COMMAND, kPageReload, 0);
    winport::SendMessage(manager.group_editor()->hwnd(), UM_PAGE_COMMAND, kPageShow, 0);
    if (selector == StrategyManager::kStrategyEditor) {
      manager.editor_radio().UserClick();
      manager.strategy_editor()->check(StrategyEditorDlg::kReOrderCheckId)->UserClick();
    } else {
      manager.group_radio().UserClick();
      manager.group_editor()->group_grid().UserClick(1, 1);
    }
    // Without these two conditions the view would have nothing to ask, and a case could fail for
    // the wrong reason.
    ASSERT_EQ(manager.editor_selector(), selector);
    ASSERT_TRUE(manager.editor_changed());
  }

  struct Command {
    std::string editor;
    winport::WPARAM code;
    std::string text;
    bool operator==(const Command&) const = default;
  };
  winport::testing::RecordingWindow strategy_editor_;
  winport::testing::RecordingWindow group_editor_;
  std::vector<Command> commands_;
  // What both recorders answer to a command: 1 for saved, 0 for not saved.
  winport::LRESULT save_result_ = 1;
};

TEST_F(TabSaveQuestionTest, AnswersSaveDiscardOrStay) {
  struct Case {
    const char* name;
    int selector;
    int answer;
    winport::LRESULT save_result;
    std::vector<Command> commands;
    bool stays;
  };
  // Yes sends code 1 with the name of the save, no sends code 2 without a text, and cancel sends
  // nothing. The tab is kept on cancel and also when a save answers 0, so unsaved changes are not
  // left behind.
  const Case kCases[] = {
      {"yes, saved", StrategyManager::kStrategyEditor, winport::IDYES, 1, {{"strategy", 1, "SAVESTRATEGY"}}, false},
      {"yes, not saved", StrategyManager::kStrategyEditor, winport::IDYES, 0, {{"strategy", 1, "SAVESTRATEGY"}}, true},
      {"no", StrategyManager::kStrategyEditor, winport::IDNO, 1, {{"strategy", 2, "(none)"}}, false},
      {"cancel", StrategyManager::kStrategyEditor, winport::IDCANCEL, 1, {}, true},
      {"group, yes", StrategyManager::kGroupEditor, winport::IDYES, 1, {{"group", 1, "SAVEGROUP"}}, false},
      {"group, no", StrategyManager::kGroupEditor, winport::IDNO, 1, {{"group", 2, "(none)"}}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case before may have ended on tab 0, and the question comes up only when tab 1 is left.
    view_->tab().UserSelect(1);
    view_->tab().ClearCalls();
    commands_.clear();
    responder_->Clear();
    save_result_ = c.save_result;
    MarkChanged(c.selector);
    // Queued after MarkChanged, so the answer is there for the view's question and not for one
    // raised while the page is prepared.
    responder_->QueueAnswer(c.answer);
    view_->tab().UserSelect(0);
    const auto boxes = responder_->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, cp949(c.selector == StrategyManager::kStrategyEditor ? u8"전략을 저장하시겠습니까?"
                                                                                 : u8"계좌그룹을 저장하시겠습니까?"));
    EXPECT_EQ(boxes[0].caption, cp949(u8"전략/계좌 관리"));
    EXPECT_EQ(boxes[0].type, winport::MB_YESNOCANCEL | winport::MB_ICONQUESTION);
    EXPECT_EQ(commands_, c.commands);
    // The user's click has already moved the tab control, so staying means that the view selects
    // index 1 again.
    EXPECT_EQ(Invoked(view_->tab(), terminal::dispid::kTabSelect, 1), c.stays);
  }
}

TEST_F(TabSaveQuestionTest, WithoutChangesOrFromAnotherTabNothingIsAsked) {
  view_->tab().UserSelect(0);  // unchanged editor
  MarkChanged(StrategyManager::kStrategyEditor);
  // The editor does hold changes by now, but the tab being left is 0, so they are not at stake.
  view_->tab().UserSelect(2);  // from tab 0
  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_TRUE(commands_.empty());
}

TEST_F(StartedScreenTest, ResizingStretchesTheBandsAndFitsThePagesUnderTheTab) {
  winport::MoveWindow(view_->hwnd(), 0, 0, 1000, 700);
  EXPECT_EQ(winport::GetWindowRectInParent(view_->title_label().hwnd()), (winport::RECT{0, 0, 1000, 24}));
  // The message band keeps its height of 20 and its place at the bottom: 700 - 20 = 680. The pages
  // end at that same line, directly above it.
  EXPECT_EQ(winport::GetWindowRectInParent(view_->message_label().hwnd()), (winport::RECT{0, 680, 1000, 700}));
  const winport::RECT tab = winport::GetWindowRectInParent(view_->tab().hwnd());
  for (const TabPage* page : {static_cast<const TabPage*>(view_->order_log_manager()),
                              static_cast<const TabPage*>(view_->strategy_manager()),
                              static_cast<const TabPage*>(view_->config_dlg())}) {
    EXPECT_EQ(winport::GetWindowRectInParent(page->hwnd()), (winport::RECT{tab.left, tab.bottom, 1000, 680}));
  }
  winport::MoveWindow(view_->hwnd(), 0, 0, 0, 700);  // a zero size changes nothing
  // The band still has the place from the 1000 by 700 layout, so a zero width does not squeeze the
  // controls together.
  EXPECT_EQ(winport::GetWindowRectInParent(view_->message_label().hwnd()), (winport::RECT{0, 680, 1000, 700}));
}

TEST_F(StartedScreenTest, TheHostResizesTheView) {
  winport::MoveWindow(host_->hwnd(), 0, 0, 900, 650);
  EXPECT_EQ(winport::GetClientRect(view_->hwnd()), (winport::RECT{0, 0, 900, 650}));
}

TEST_F(StartedScreenTest, ExportsRefreshColoursAndAnswerTheirFixedValues) {
  SetColorChange(view_);
  // The colour change must reach the controls themselves, so the refresh is looked for in their
  // recorded calls.
  EXPECT_TRUE(Invoked(view_->group_box(), terminal::dispid::kGroupBoxRefresh));
  EXPECT_TRUE(Invoked(view_->tab(), terminal::dispid::kTabRefresh));
  EXPECT_EQ(SetGlobalFunc(), 0);
  EXPECT_EQ(OnPrint(), 1);
  // These three calls give nothing to compare; the test only shows that a started screen takes
  // them.
  SetFontChange();
  SetScreenMXN();
  GetLinkTagData(0, "SharedMainKey", "USER_ID");
  // A null screen gets the same answer of 0, and the started one is left for the fixture to close.
  EXPECT_EQ(DestroyScreen(nullptr), 0);
}

TEST_F(StartedScreenTest, ClosingWithTwoWaitingSignalsKillsTheirTimersAndLogsEach) {
  // The view takes ownership of each waiting signal and files it under its timer id, the number
  // that the closing log lines name.
  view_->WaitSignal(12, 3000, std::make_unique<terminal::FilledOrderSignal>());
  view_->WaitSignal(13, 5000, std::make_unique<terminal::FilledOrderSignal>());
  EXPECT_EQ(view_->waiting_signals(), 2u);
  // Capturing starts after the waits are set up, so the list below holds only what closing the
  // screen writes.
  terminal::LogCapture log;
  EXPECT_EQ(DestroyScreen(host_), 0);
  // The host is gone after DestroyScreen, so the pointer is cleared to keep the fixture from
  // closing it again.
  host_ = nullptr;
  std::vector<std::string> texts;
  for (const terminal::LogLine& line : log.lines()) texts.push_back(line.text);
  // The order is part of the check: the waiting signals are dropped in order of their ids between
  // the start and end lines, and the view's destructor writes last.
  const std::vector<std::string> expected = {
      cp949(u8"자동주문 종료"),
      cp949(u8"<<< 시스템 종료에 의해 대기된 주문정보 삭제 >> nTimerKey:[12]"),
      cp949(u8"<<< 시스템 종료에 의해 대기된 주문정보 삭제 >> nTimerKey:[13]"),
      cp949(u8"자동주문 종료 end"),
      cp949(u8"TradepilotView 소멸자"),
  };
  EXPECT_EQ(texts, expected);
  // Closing the screen must also close the user store and take the pages' names out of the window
  // registry.
  EXPECT_FALSE(terminal::CUserDataMng::Instance().IsOpen());
  EXPECT_EQ(terminal::FGetWindowObject("OrderLogManager"), nullptr);
}

}  // namespace
}  // namespace tradepilot::testing
