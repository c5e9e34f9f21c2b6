// The strategy editor page driven through its control models and the
// scripted responder, against a real store file in a temporary sandbox.
#include "strategy_editor_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "page_command.h"
#include "page_fixture.h"
#include "strategy_name_dlg.h"
#include "terminal/userstore/account_data.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/sise_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/gfx/device_context.h"
#include "winport/ui/keyboard.h"
#include "winport/base/paint_messages.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_key_state.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

using winport::cp949;
using Dlg = StrategyEditorDlg;

using testing::kSecurities;
using testing::kUser;

// Public: the table-driven cases reach the page through the fixture.
class StrategyEditorTest : public testing::PageTest {
 public:
  // Group G1 and its one account go into the store before a page is opened, so the group combo has
  // an entry to pick. The "3" given last to AddAccount is the account's multiplier; it comes back
  // in column 5 of the account grid once G1 is shown.
  void SetUp() override {
    PageTest::SetUp();
    auto& store = terminal::CUserDataMng::Instance();
    ASSERT_EQ(store.AddGroup("G1", "F", "1", kSecurities, kUser), 1);
    terminal::CAccountData accounts;
    accounts.AddAccount("00112345678", "Kim", "", "F", "", "", "", "", "", "3");
    ASSERT_EQ(store.SaveGroupAccount("G1", accounts, kSecurities, kUser), 1);
  }

  // The page was created on parent_, which belongs to the base fixture, so it is destroyed before
  // the base class tears down.
  void TearDown() override {
    editor_.reset();
    PageTest::TearDown();
  }

  // Tests that open the page twice reset editor_ first: make_unique builds the new page before the
  // assignment destroys an old one, so two pages would otherwise exist for a moment. A failed
  // ASSERT here leaves just this helper, and the calling test goes on.
  void OpenEditor() {
    editor_ = std::make_unique<Dlg>(parent_.hwnd());
    ASSERT_TRUE(editor_->CreateModeless());
  }

  // The store as the next start of the screen reads it.
  static const terminal::CStrategyData* Reopened(const std::string& name) {
    // The reopen has to come before the lookup. Otherwise a value held in memory but never written
    // would pass as stored. The result is null when the name is not in the store.
    ReopenStore();
    return terminal::CStrategyList::Instance().GetStrategy(name);
  }

  // Answers the name dialog that the add button opens. The script is registered before the click
  // because it runs while the click is being handled, and `typed` is captured by value so the
  // script holds its own copy. A refused name shows up as a message box and leaves the grid as it
  // was.
  void AddByDialog(const std::string& typed) {
    responder_->ScriptDialog(StrategyNameDlg::kTemplateId, [typed](winport::Dialog& dialog) {
      auto& name = static_cast<StrategyNameDlg&>(dialog);
      name.name_edit().set_text(typed);
      name.add_button().UserClick();
    });
    editor_->add_button().UserClick();
  }

  // The user types into an edit box of the page.
  void Type(winport::UINT id, const std::string& text) {
    terminal::VQEdit* box = editor_->edit(id);
    ASSERT_NE(box, nullptr);
    box->set_text(text);
    // The change notification is sent by hand once the text is in place, so the page's handler
    // reads the new text. WM_COMMAND carries the control id in the low word and the notification
    // code in the high word.
    winport::SendMessage(editor_->hwnd(), winport::WM_COMMAND, winport::MAKELONG(static_cast<winport::WORD>(id),
                                                                                winport::EN_CHANGE),
                         static_cast<winport::LPARAM>(box->hwnd()));
  }

  // A strategy "S1" added through the page and given what a save needs.
  void AddSavableStrategy() {
    // Supplies what the save insists on: an item code of full length and an account group, here
    // entry 0, which is G1. The strategy is left unsaved with modified() at 1, so a test can spoil
    // one setting and see whether the save is refused.
    OpenEditor();
    AddByDialog("S1");
    editor_->code().set_text("101W3000");
    editor_->combo(Dlg::kGroupComboId)->UserSelect(0);
  }

  std::string Selected(winport::UINT id) { return editor_->combo(id)->selected_text(); }

  // SendMessage returns after the page has handled the command, so `text` has to live no longer
  // than the call. A null `text` is allowed: with kPageShow it shows the current strategy again.
  winport::LRESULT Page(winport::WPARAM command, const char* text) {
    return winport::SendMessage(editor_->hwnd(), UM_PAGE_COMMAND, command, reinterpret_cast<winport::LPARAM>(text));
  }

  // Null until OpenEditor runs. Tests reset it before they reopen the store, so what they read
  // back does not depend on a live page.
  std::unique_ptr<Dlg> editor_;
};

TEST_F(StrategyEditorTest, OpensWithTheDefaultSettings) {
  OpenEditor();
  // The five order types start on the limit order. The id is streamed into the failure message
  // because the loop would not otherwise tell which combo was wrong.
  for (winport::UINT id : {Dlg::kMarketOrderTypeId, Dlg::kStopOrderTypeId, Dlg::kLimitOrderTypeId,
                           Dlg::kModifyOrderTypeId, Dlg::kFinalOrderTypeId}) {
    EXPECT_EQ(Selected(id), cp949(u8"지정가")) << id;
  }
  EXPECT_EQ(Selected(Dlg::kStopPriceTypeId), "FILLEDPRICE");
  EXPECT_EQ(Selected(Dlg::kFinalPriceTypeId), cp949(u8"현재가"));
  EXPECT_EQ(editor_->combo(Dlg::kFinalPriceTypeId)->items().size(), 6u);
  EXPECT_EQ(Selected(Dlg::kModeComboId), cp949(u8"자동"));
  EXPECT_EQ(editor_->combo(Dlg::kGroupComboId)->items(), std::vector<std::string>{"G1"});
  EXPECT_EQ(editor_->edit(Dlg::kMarketBuyId)->text(), "0.05");
  EXPECT_EQ(editor_->edit(Dlg::kMarketSellId)->text(), "-0.05");
  EXPECT_EQ(editor_->edit(Dlg::kLimitSellId)->text(), "0");
  // The re-order switch starts off: its waits are emptied and disabled.
  EXPECT_EQ(editor_->edit(Dlg::kNewWaitId)->text(), "");
  EXPECT_FALSE(winport::IsWindowEnabled(editor_->edit(Dlg::kNewWaitId)->hwnd()));
  EXPECT_FALSE(winport::IsWindowEnabled(editor_->edit(Dlg::kSquareHourId)->hwnd()));
  // Filling in the controls must not count as an edit. A page that opened as modified would ask to
  // save as soon as the user moved to another row.
  EXPECT_EQ(editor_->modified(), 0);
}

TEST_F(StrategyEditorTest, AddStoresTheNewStrategyAtOnceAndRefusesADuplicateName) {
  OpenEditor();
  AddByDialog("  S1 ");
  EXPECT_EQ(editor_->strategy_grid().CellText(1, 1), "S1");
  EXPECT_EQ(editor_->modified(), 1);
  EXPECT_EQ(editor_->edit(Dlg::kNameEditId)->text(), "S1");

  // Names are trimmed before they are checked. "S1 " becomes "S1" and collides with the strategy
  // added from "  S1 ", while three blanks become an empty name and get the other message. Neither
  // adds a row.
  AddByDialog("S1 ");
  AddByDialog("   ");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cp949(u8"동일한 전략명이 존재합니다."), cp949(u8"전략명을 입력하십시요.")}));
  EXPECT_EQ(editor_->strategy_grid().max_rows(), 1);

  // Cancelling the name dialog is neither an error nor an add: the grid keeps its single row.
  responder_->ScriptDialog(StrategyNameDlg::kTemplateId,
                           [](winport::Dialog& d) { static_cast<StrategyNameDlg&>(d).cancel_button().UserClick(); });
  editor_->add_button().UserClick();
  EXPECT_EQ(editor_->strategy_grid().max_rows(), 1);

  // The save button was never clicked, so whatever is read back was written by the add itself. It
  // holds the page's default settings, with the group still empty because none has been chosen.
  editor_.reset();
  const terminal::CStrategyData* stored = Reopened("S1");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Mode, cp949(u8"자동"));
  EXPECT_EQ(stored->Group, "");
  EXPECT_EQ(stored->MarketOrderType, cp949(u8"지정가"));
  EXPECT_EQ(stored->MarketSellDelta, "-0.05");
  EXPECT_EQ(stored->StopPriceType, "FILLEDPRICE");
}

TEST_F(StrategyEditorTest, CaptionsAndTheBackgroundLabelTakeThePageColours) {
  OpenEditor();
  // Returns -1 when the background property was never set on the control, which keeps "left alone"
  // apart from any colour the page assigns. The signal-wait check box below is such a control.
  const auto colour = [](const winport::Control& control) {
    const auto& properties = control.properties();
    const auto it = properties.find(terminal::dispid::kLabelBackground);
    return it == properties.end() ? -1 : winport::VariantToInt(it->second);
  };
  ASSERT_EQ(editor_->captions().size(), 9u);
  for (const terminal::VQLabel& caption : editor_->captions()) {
    SCOPED_TRACE(winport::utf8(caption.text()));
    EXPECT_EQ(colour(caption), 52);
  }
  EXPECT_EQ(colour(*editor_->check(Dlg::kReOrderCheckId)), 52);
  EXPECT_EQ(colour(*editor_->check(Dlg::kSignalWaitCheckId)), -1);
  EXPECT_EQ(colour(editor_->background()), 54);

  const winport::Brush* brush = winport::AnsweredBrush(winport::SendMessage(editor_->hwnd(), winport::WM_CTLCOLORDLG));
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->colour, winport::RGB(206, 208, 210));
  EXPECT_FALSE(brush->hollow);
  // The background label has to follow the size of the page. Its rectangle is in the page's own
  // coordinates, so it starts at 0,0 although the page moved to 10,20, and it ends at the new
  // width and height, 812 by 455.
  winport::MoveWindow(editor_->hwnd(), 10, 20, 812, 455);
  EXPECT_EQ(winport::GetWindowRectInParent(editor_->background().hwnd()), (winport::RECT{0, 0, 812, 455}));
}

TEST_F(StrategyEditorTest, TheNameDialogFocusesItsEditAMomentAfterOpeningAndTakesEnter) {
  // The manual clock is in place before the dialog starts its timer, so time moves just when the
  // test advances it. Both helpers undo themselves at the end of the scope.
  winport::testing::ScopedManualClock clock;
  winport::testing::ScopedKeyState keys;
  OpenEditor();
  // The script runs inside the click on the add button and stores what it sees in these locals,
  // which are compared after the click returns.
  winport::HWND focus_at_open = 0;
  winport::HWND focus_before_timer = 0;
  winport::HWND dialog_hwnd = 0;
  responder_->ScriptDialog(StrategyNameDlg::kTemplateId, [&](winport::Dialog& dialog) {
    auto& name = static_cast<StrategyNameDlg&>(dialog);
    const winport::HWND edit = name.name_edit().hwnd();
    dialog_hwnd = dialog.hwnd();
    focus_at_open = winport::GetFocus();
    // The two steps close in on the timer's due time. After 99 ms nothing has fired and the dialog
    // itself still has the focus; one more millisecond makes 100 and the focus moves to the edit
    // box. Each step needs a pump, because a due timer is delivered through the message loop.
    clock->Advance(99);
    winport::PumpPending();
    focus_before_timer = winport::GetFocus();
    clock->Advance(1);
    winport::PumpPending();
    EXPECT_EQ(winport::GetFocus(), edit) << "timer 121 puts the focus on the name";
    name.name_edit().set_text(" S9 ");
    winport::PressKey(winport::VK_RETURN);
  });
  editor_->add_button().UserClick();
  EXPECT_EQ(focus_at_open, dialog_hwnd);
  EXPECT_EQ(focus_before_timer, dialog_hwnd);
  EXPECT_EQ(editor_->strategy_grid().CellText(1, 1), "S9") << "Enter adds the name typed, trimmed";
  ASSERT_NE(terminal::CStrategyList::Instance().GetStrategy("S9"), nullptr);

  // Escape cancels: nothing is added.
  responder_->ScriptDialog(StrategyNameDlg::kTemplateId, [](winport::Dialog& dialog) {
    // A valid name is typed before Escape, so a dialog that treated Escape like the add button
    // would show up as a second row.
    static_cast<StrategyNameDlg&>(dialog).name_edit().set_text("S10");
    winport::PressKey(winport::VK_ESCAPE);
  });
  editor_->add_button().UserClick();
  EXPECT_EQ(editor_->strategy_grid().max_rows(), 1);
}

TEST_F(StrategyEditorTest, SaveRefusesEachInvalidSettingWithItsText) {
  // One row per setting: `edit` changes a strategy that could be saved, `text` is the message
  // expected, and `focus` is the control that must hold the focus after a refusal. For accepted
  // rows `focus` is not looked at.
  struct Case {
    const char* what;
    std::function<void(StrategyEditorTest&)> edit;
    const char8_t* text;  // nullptr: accepted
    winport::UINT focus;
  };
  // A click toggles the box, so it switches the option on because every case starts from a new
  // strategy with the option off.
  const auto check_on = [](winport::UINT id) {
    return [id](StrategyEditorTest& t) { t.editor_->check(id)->UserClick(); };
  };
  // Runs two steps in order and nests for three, as in then(a, then(b, c)). The order matters: the
  // check box comes first because the fields behind it are disabled while it is off.
  const auto then = [](auto first, auto second) {
    return [first, second](StrategyEditorTest& t) {
      first(t);
      second(t);
    };
  };
  const auto type = [](winport::UINT id, std::string text) {
    return [id, text](StrategyEditorTest& t) { t.Type(id, text); };
  };
  // The rows sit on both sides of each limit. A wait of 4 is refused and 5 passes; hours 0 and 24
  // are refused and 23 passes; minute 60 or a blank is refused while "00" passes. The code of
  // seven characters is one short of the savable "101W3000". The other settings in a row stay
  // valid, so the message can be tied to one check. Setting the combo's selection to -1 leaves no
  // group chosen.
  const Case cases[] = {
      {"short item code", [](StrategyEditorTest& t) { t.editor_->code().set_text("1234567"); },
       u8"종목코드를 입력하십시요.", Dlg::kCodeId},
      {"new wait 4", then(check_on(Dlg::kReOrderCheckId), then(type(Dlg::kNewWaitId, "4"), type(Dlg::kModifyWaitId, "5"))),
       u8"신규대기시간을 5초 이상으로 설정하십시요.", Dlg::kNewWaitId},
      {"modify wait 4", then(check_on(Dlg::kReOrderCheckId), then(type(Dlg::kNewWaitId, "5"), type(Dlg::kModifyWaitId, "4"))),
       u8"정정대기시간을 5초 이상으로 설정하십시요.", Dlg::kModifyWaitId},
      {"waits of 5", then(check_on(Dlg::kReOrderCheckId), then(type(Dlg::kNewWaitId, "5"), type(Dlg::kModifyWaitId, "5"))),
       nullptr, 0},
      {"signal wait 0", then(check_on(Dlg::kSignalWaitCheckId), type(Dlg::kSignalWaitId, "0")),
       u8"신호발생 후 대기시간을 입력하십시요.", Dlg::kSignalWaitId},
      {"hour 0", then(check_on(Dlg::kSquareCheckId), then(type(Dlg::kSquareHourId, "0"), type(Dlg::kSquareMinuteId, "10"))),
       u8"강제청산 시간을 입력하십시요.", Dlg::kSquareHourId},
      {"hour 24", then(check_on(Dlg::kSquareCheckId), then(type(Dlg::kSquareHourId, "24"), type(Dlg::kSquareMinuteId, "10"))),
       u8"강제청산 시간을 입력하십시요.", Dlg::kSquareHourId},
      {"minute empty", then(check_on(Dlg::kSquareCheckId), then(type(Dlg::kSquareHourId, "15"), type(Dlg::kSquareMinuteId, " "))),
       u8"강제청산 분을 입력하십시요.", Dlg::kSquareMinuteId},
      {"minute 60", then(check_on(Dlg::kSquareCheckId), then(type(Dlg::kSquareHourId, "15"), type(Dlg::kSquareMinuteId, "60"))),
       u8"강제청산 분을 입력하십시요.", Dlg::kSquareMinuteId},
      {"23:00", then(check_on(Dlg::kSquareCheckId), then(type(Dlg::kSquareHourId, "23"), type(Dlg::kSquareMinuteId, "00"))),
       nullptr, 0},
      {"no group", [](StrategyEditorTest& t) { t.editor_->combo(Dlg::kGroupComboId)->SetProperty(terminal::dispid::kComboSelSet, std::int64_t{-1}); },
       u8"계좌그룹을 선택하십시요.", Dlg::kGroupComboId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddSavableStrategy();
    c.edit(*this);
    // Adding the strategy has already recorded the name dialog. Clearing here means the dialogs
    // and boxes checked below come from the save alone.
    responder_->Clear();
    editor_->save_button().UserClick();
    if (c.text) {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(c.text)});
      EXPECT_EQ(winport::GetFocus(), winport::GetDlgItem(editor_->hwnd(), static_cast<int>(c.focus)));
      // The symbol notice belongs to a save that passes its checks, so a refusal shows one message
      // box and no dialog, and the edits stay marked as unsaved.
      EXPECT_TRUE(responder_->dialogs().empty()) << "no notice before a refused save";
      EXPECT_EQ(editor_->modified(), 1);
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"저장되었습니다.")});
      EXPECT_EQ(responder_->dialogs(), std::vector<winport::UINT>{SymbolNoticeDlg::kTemplateId});
      EXPECT_EQ(editor_->modified(), 0);
    }
    // S1 is deleted so that the next case can add the same name again; a leftover would be refused
    // as a duplicate. The page goes first, so it is not left showing a strategy that has been
    // removed.
    editor_.reset();
    ASSERT_EQ(terminal::CUserDataMng::Instance().DeleteStrategy("S1", kSecurities, kUser), 1);
  }
}

TEST_F(StrategyEditorTest, SaveStoresTheEditorsFieldsAndKeepsTheOthers) {
  AddSavableStrategy();
  // What other parts of the screen keep in the record.
  terminal::CStrategyData marked = *terminal::CStrategyList::Instance().GetStrategy("S1");
  // The record is changed in the list while the page is open, in fields the test never sets
  // through a control. A save that built its record from the controls alone would lose LinkMode,
  // which is read back at the end.
  marked.LinkMode = cp949(u8"연속연결");
  marked.LinkStarted = 1;
  ASSERT_EQ(terminal::CStrategyList::Instance().UpdateStrategy("S1", marked), 1);

  // Combo entries count from 0. Entry 1 is the semi-automatic mode here, the market order for the
  // stop step and ORDERPRICE for the limit price; entry 2 of the modify price is read back below
  // as the second opposite quote.
  editor_->combo(Dlg::kModeComboId)->UserSelect(1);
  editor_->combo(Dlg::kStopOrderTypeId)->UserSelect(1);
  editor_->combo(Dlg::kLimitPriceTypeId)->UserSelect(1);
  Type(Dlg::kCommentId, "trend");
  // The re-order option is switched on before its waits are typed, since they are emptied and
  // disabled while it is off. The forced-square option below is handled in the same order.
  editor_->check(Dlg::kReOrderCheckId)->UserClick();
  Type(Dlg::kNewWaitId, "7");
  Type(Dlg::kModifyWaitId, "9");
  editor_->combo(Dlg::kModifyPriceTypeId)->UserSelect(2);
  editor_->check(Dlg::kSquareCheckId)->UserClick();
  Type(Dlg::kSquareHourId, "14");
  Type(Dlg::kSquareMinuteId, "50");
  editor_->save_button().UserClick();
  EXPECT_EQ(editor_->modified(), 0);
  // A second save of the same record changes nothing.
  editor_->save_button().UserClick();
  editor_.reset();

  const terminal::CStrategyData* s = Reopened("S1");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Group, "G1");
  EXPECT_EQ(s->Mode, cp949(u8"반자동"));
  EXPECT_EQ(s->Symbol, "101W3000");
  EXPECT_EQ(s->StopOrderType, cp949(u8"시장가"));
  EXPECT_EQ(s->LimitPriceType, "ORDERPRICE");
  EXPECT_EQ(s->Comment, "trend");
  EXPECT_EQ(s->ReOrderOn, 1);
  EXPECT_EQ(s->ReOrderNewWait, "7");
  EXPECT_EQ(s->ReOrderModifyWait, "9");
  EXPECT_EQ(s->ModifyPriceType, cp949(u8"상대2호가"));
  // The signal-wait option was never switched on, so it is stored as off with an empty wait, and
  // the save does not demand a value for it.
  EXPECT_EQ(s->SignalWaitOn, 0);
  EXPECT_EQ(s->SignalWait, "");
  EXPECT_EQ(s->ForcedSquareOn, 1);
  EXPECT_EQ(s->ForcedSquareHour, "14");
  EXPECT_EQ(s->ForcedSquareMinute, "50");
  EXPECT_EQ(s->LinkMode, cp949(u8"연속연결"));

  // Shown again as stored.
  OpenEditor();
  // No row is clicked after opening: the only stored strategy is shown at once.
  EXPECT_EQ(Selected(Dlg::kModeComboId), cp949(u8"반자동"));
  EXPECT_EQ(Selected(Dlg::kGroupComboId), "G1");
  // Column 5 of the account grid holds the multiplier. The "3" from SetUp shows that the page
  // looked up the accounts of the stored group as well as its name.
  EXPECT_EQ(editor_->account_grid().CellText(5, 1), "3");
  EXPECT_EQ(editor_->edit(Dlg::kSquareHourId)->text(), "14");
  // Loading a strategy must also apply its switches. ReOrderOn was stored as 1, so the wait box
  // has to be enabled without another click on the check box.
  EXPECT_TRUE(winport::IsWindowEnabled(editor_->edit(Dlg::kNewWaitId)->hwnd()));
}

TEST_F(StrategyEditorTest, SaveThroughThePageCommandAnswersWhetherItSaved) {
  AddSavableStrategy();
  // A text the command does not know is answered with 1, the same as success, but saves nothing.
  // The dialog count proves it: a real save would have added the symbol notice to the name dialog.
  EXPECT_EQ(Page(kPageSave, "OTHER"), 1);
  EXPECT_TRUE(responder_->dialogs().size() == 1) << "only the name dialog";
  EXPECT_EQ(Page(kPageSave, "SAVESTRATEGY"), 1);
  // Without an item code the save is refused and the command answers 0, which is how the sender
  // learns that the edits are still unsaved.
  editor_->code().set_text("");
  EXPECT_EQ(Page(kPageSave, "SAVESTRATEGY"), 0);
}

TEST_F(StrategyEditorTest, DeleteAsksFirstAndRemovesFromTheStore) {
  AddSavableStrategy();
  responder_->Clear();
  // Each click on delete asks one question and takes one queued answer. With "no" the row stays.
  responder_->QueueAnswer(winport::IDNO);
  editor_->delete_button().UserClick();
  EXPECT_EQ(editor_->strategy_grid().max_rows(), 1);

  responder_->QueueAnswer(winport::IDYES);
  editor_->delete_button().UserClick();
  // Two questions, one for each click, and a single confirmation after the one answered with
  // "yes".
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cp949(u8"전략을 삭제하시겠습니까? 삭제 후에는 복구할 수 없습니다."),
                                                  cp949(u8"전략을 삭제하시겠습니까? 삭제 후에는 복구할 수 없습니다."),
                                                  cp949(u8"삭제하였습니다.")}));
  EXPECT_EQ(editor_->strategy_grid().max_rows(), 0);
  EXPECT_EQ(editor_->modified(), 0);
  editor_.reset();
  EXPECT_EQ(Reopened("S1"), nullptr);
}

// Starts each test with two rows in different states. Row 1 is S1, saved and complete; row 2 is
// S2, shown, marked as modified and not savable because it has no item code. Leaving row 2
// therefore raises the save question, and answering "yes" leads to a refused save.
class StrategyEditorRowsTest : public StrategyEditorTest {
 protected:
  void SetUp() override {
    StrategyEditorTest::SetUp();
    AddSavableStrategy();
    editor_->save_button().UserClick();
    AddByDialog("S2");  // shown, unsaved: no item code yet
    responder_->Clear();
  }
};

// The two ways of leaving a row: a click on another row, and a move by the
// keyboard (the grid's row-leave event).
struct LeaveWay {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing, and it lets the
  // table be constexpr.
  void (*leave)(terminal::VQGrid& grid, int row);
};
constexpr LeaveWay kLeaveWays[] = {
    {"click", [](terminal::VQGrid& grid, int row) { grid.UserClick(1, row); }},
    {"row-leave", [](terminal::VQGrid& grid, int row) { grid.UserMoveToRow(row); }},
};

TEST_F(StrategyEditorRowsTest, LeavingARowWhoseSaveFailsKeepsIt) {
  for (const LeaveWay& way : kLeaveWays) {
    SCOPED_TRACE(way.name);
    responder_->Clear();
    // "Yes" starts a save that fails on the missing item code, so the page has to stay on row 2.
    // Staying there with the edits still unsaved is also what lets the second way of leaving start
    // from the same state.
    responder_->QueueAnswer(winport::IDYES);
    way.leave(editor_->strategy_grid(), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cp949(u8"전략을 저장하시겠습니까?"), cp949(u8"종목코드를 입력하십시요.")}));
    EXPECT_EQ(winport::VariantToInt(editor_->strategy_grid().GetProperty(terminal::dispid::kGridActiveRow)), 2);
    EXPECT_EQ(editor_->edit(Dlg::kNameEditId)->text(), "S2");
    EXPECT_EQ(editor_->modified(), 1);
    EXPECT_EQ(winport::GetFocus(), editor_->code().hwnd()) << "on what the save refused";
  }
}

TEST_F(StrategyEditorRowsTest, LeavingARowWithoutSavingShowsTheOther) {
  for (const LeaveWay& way : kLeaveWays) {
    SCOPED_TRACE(way.name);
    // Each pass has to begin on S2 with an unsaved edit. Boxes raised on the way there are cleared
    // before the row is left, so just the save question is compared.
    Page(kPageShow, "S2");
    Type(Dlg::kCommentId, "edited");
    responder_->Clear();
    responder_->QueueAnswer(winport::IDNO);
    way.leave(editor_->strategy_grid(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"전략을 저장하시겠습니까?")});
    EXPECT_EQ(editor_->edit(Dlg::kNameEditId)->text(), "S1");
    EXPECT_EQ(editor_->code().text(), "101W3000");
    // Answering "no" drops the edit. S1 is shown as stored, and nothing is left that would raise
    // the question again.
    EXPECT_EQ(editor_->modified(), 0);
    // Unchanged now: the next row change asks nothing.
    responder_->Clear();
    way.leave(editor_->strategy_grid(), 2);
    EXPECT_TRUE(responder_->boxes().empty());
    EXPECT_EQ(editor_->edit(Dlg::kNameEditId)->text(), "S2");
  }
}

TEST_F(StrategyEditorRowsTest, ShowingAnotherStrategyByNameAsksToSaveFirst) {
  responder_->QueueAnswer(winport::IDYES);
  // The answer is 1 even though the switch did not happen, so it does not tell whether S1 is
  // shown. The name box below does: the refused save kept S2.
  EXPECT_EQ(Page(kPageShow, "S1"), 1);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cp949(u8"전략을 저장하시겠습니까?"), cp949(u8"종목코드를 입력하십시요.")}));
  EXPECT_EQ(editor_->edit(Dlg::kNameEditId)->text(), "S2");

  // The tab's "discard" shows the same strategy again, unasked.
  responder_->Clear();
  EXPECT_EQ(Page(kPageShow, nullptr), 1);
  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_EQ(editor_->modified(), 0);
  // The discard has cleared the modified mark, so the same command now goes through to S1 without
  // a question.
  EXPECT_EQ(Page(kPageShow, "S1"), 1);
  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_EQ(editor_->edit(Dlg::kNameEditId)->text(), "S1");
}

TEST_F(StrategyEditorTest, ChangingTheItemCodeKeepsTheQuoteCacheInStep) {
  auto& cache = terminal::CSiseDataManager::Instance();
  // The list may be null, which counts as not cached.
  const auto cached = [&cache](const std::string& code) {
    const terminal::SiseDataMap* list = cache.GetSiseDataList();
    return list && list->contains(code);
  };
  AddSavableStrategy();
  editor_->save_button().UserClick();
  EXPECT_TRUE(cached("101W3000"));

  // S2 uses the same code; S1 moves away from it and it stays cached.
  AddByDialog("S2");
  editor_->code().set_text("101W3000");
  editor_->combo(Dlg::kGroupComboId)->UserSelect(0);
  editor_->save_button().UserClick();
  // S2 has just been saved, so the click on row 1 asks nothing and the next code typed belongs to
  // S1.
  editor_->strategy_grid().UserClick(1, 1);
  editor_->code().set_text("201W3250");
  editor_->save_button().UserClick();
  // A code leaves the cache when its last user does. S1 moved to 201W3250, but S2 still holds
  // 101W3000, so both are cached.
  EXPECT_TRUE(cached("101W3000"));
  EXPECT_TRUE(cached("201W3250"));

  // Nobody uses 201W3250 once S1 moves again.
  editor_->code().set_text("301W3250");
  editor_->save_button().UserClick();
  // S1 is now on 301W3250 and S2 on 101W3000. That leaves 201W3250 without a strategy, so this
  // save drops it.
  EXPECT_FALSE(cached("201W3250"));
  EXPECT_TRUE(cached("301W3250"));
}

TEST_F(StrategyEditorTest, AMarketModifyStepDisablesTheRestOfTheReOrder) {
  OpenEditor();
  editor_->check(Dlg::kReOrderCheckId)->UserClick();
  EXPECT_EQ(editor_->modified(), 1);
  // Entry 1 takes away three choices at once: the price of the modify step, and both the order
  // type and the price of the final step.
  editor_->combo(Dlg::kModifyOrderTypeId)->UserSelect(1);
  for (winport::UINT id : {Dlg::kModifyPriceTypeId, Dlg::kFinalOrderTypeId, Dlg::kFinalPriceTypeId}) {
    EXPECT_FALSE(winport::IsWindowEnabled(editor_->combo(id)->hwnd())) << id;
  }
  // Going back to entry 0 enables the modify price again. Entry 1 in the final step then disables
  // its own price and nothing before it, so a market step affects what follows it and not what
  // precedes it.
  editor_->combo(Dlg::kModifyOrderTypeId)->UserSelect(0);
  editor_->combo(Dlg::kFinalOrderTypeId)->UserSelect(1);
  EXPECT_TRUE(winport::IsWindowEnabled(editor_->combo(Dlg::kModifyPriceTypeId)->hwnd()));
  EXPECT_FALSE(winport::IsWindowEnabled(editor_->combo(Dlg::kFinalPriceTypeId)->hwnd()));
}

}  // namespace
}  // namespace tradepilot
