// The account-group page and the new-group dialog driven through their
// control models and the scripted responder, against a real store file.
#include "strategy_group_dlg.h"

#include <gtest/gtest.h>

#include <memory>

#include "group_add_dlg.h"
#include "page_command.h"
#include "page_fixture.h"
#include "terminal/userstore/config_data.h"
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
using Dlg = StrategyGroupDlg;

using testing::kSecurities;
using testing::kUser;

// Gives each test four accounts of the user to pick from: rows 1 to 3 are futures accounts (Kim,
// Lee, Park) and row 4, Choi, is of another kind. Tests build a group on the page, save it, and
// compare the grid with what the store returns.
class StrategyGroupTest : public testing::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The account list is a static object that outlives the fixture, so whatever is added here has
    // to be cleared again in TearDown.
    auto& mine = terminal::CAccountData::s_InstanceAccount;
    const std::string futures = cp949(u8"코스피선물");
    mine.AddAccount("00112345678", "Kim", "", futures, "", "", "", "", "", "");
    mine.AddAccount("00212345678", "Lee", "", futures, "", "", "", "", "", "");
    // Park's number has eight digits and a mask, unlike the eleven digits of the others. It is
    // stored in a group with "31" appended, as 1234567831.
    mine.AddAccount("12345678", "Park", "", futures, "", "", "", "", "###-#####", "");
    // The odd one out: its kind differs from the futures groups the tests create, so it must be
    // refused by them and left out when all accounts are added.
    mine.AddAccount("00412345678", "Choi", "", cp949(u8"위탁"), "", "", "", "", "", "");
  }

  // The page goes first, while the account list it was opened on is still filled. Clearing the
  // list keeps these accounts out of the next test.
  void TearDown() override {
    page_.reset();
    terminal::CAccountData::s_InstanceAccount.Clear();
    PageTest::TearDown();
  }

  void OpenPage() {
    page_ = std::make_unique<Dlg>(parent_.hwnd());
    ASSERT_TRUE(page_->CreateModeless());
  }

  void Click(winport::UINT id) { page_->button(id)->UserClick(); }

  // Registers the answer to the new-group dialog, then opens it with the add button; the script
  // must be waiting when the dialog appears. The multiplier given here is the one that accounts
  // added later start with.
  void AddGroup(const std::string& name, winport::UINT kind_radio, const std::string& multiplier) {
    responder_->ScriptDialog(GroupAddDlg::kTemplateId, [=](winport::Dialog& dialog) {
      auto& add = static_cast<GroupAddDlg&>(dialog);
      add.name_edit().set_text(name);
      add.multiplier_edit().set_text(multiplier);
      add.radio(kind_radio).UserClick();
      add.ok_button().UserClick();
    });
    Click(Dlg::kAddGroupButtonId);
  }

  void SetMultiplier(const std::string& text) {
    page_->multiplier_edit().set_text(text);
    // The page learns of the new text through this notification, so it is sent after the text has
    // been set.
    winport::SendMessage(page_->hwnd(), winport::WM_COMMAND,
                         winport::MAKELONG(static_cast<winport::WORD>(Dlg::kMultiplierEditId), winport::EN_CHANGE),
                         static_cast<winport::LPARAM>(page_->multiplier_edit().hwnd()));
  }

  // Reads the group from the store, not from the grid, as pairs of account number and multiplier.
  // The pairs keep the stored order, so comparing them checks the row order too. The multiplier is
  // looked up by number, which relies on an account being in the group once.
  std::vector<std::pair<std::string, std::string>> StoredAccounts(const std::string& group) {
    terminal::CAccountData accounts;
    terminal::CUserDataMng::Instance().GetGroupAccountList(accounts, group, kSecurities, kUser);
    std::vector<std::pair<std::string, std::string>> stored;
    for (int i = 0; i < accounts.GetAccountCount(); ++i) {
      const std::string account = accounts.GetSeqAccount(i);
      stored.emplace_back(account, accounts.GetAccountMultiplier(account));
    }
    return stored;
  }

  // A futures group "G1" with the three futures accounts, the third at multiplier 3.
  void MakeGroupOfThree() {
    OpenPage();
    AddGroup("G1", GroupAddDlg::kKospiRadioId, "2");
    // Adds the accounts of the group's own kind, so three of the four join and Choi stays out.
    Click(Dlg::kAddAllButtonId);
    // Column 4 is the multiplier and row 3 is Park. The other two rows keep the group's 2, which
    // makes an account's own value distinguishable from the group's. The rows are still unsaved at
    // the end.
    page_->group_grid().SetCellText(4, 3, "3");
  }

  std::unique_ptr<Dlg> page_;
};

TEST_F(StrategyGroupTest, AGroupSavedTwiceKeepsItsMultipliers) {
  MakeGroupOfThree();
  EXPECT_EQ(page_->group_type_label().text(), cp949(u8"코스피선물"));
  EXPECT_EQ(page_->modified(), 1);
  EXPECT_EQ(page_->group_grid().max_rows(), 3);
  Click(Dlg::kSaveGroupButtonId);
  EXPECT_EQ(page_->modified(), 0);
  // Kim and Lee have the group's multiplier 2, Park the 3 typed into the cell.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"00112345678", "2"}, {"00212345678", "2"}, {"1234567831", "3"}};
  EXPECT_EQ(StoredAccounts("G1"), expected);
  EXPECT_EQ(page_->group_grid().CellText(4, 3), "3");

  // The second save starts from what the first one left on the page. It must neither reset Park's
  // 3 to the group's 2 nor append "31" to his number a second time.
  Click(Dlg::kSaveGroupButtonId);
  EXPECT_EQ(StoredAccounts("G1"), expected);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cp949(u8"저장하였습니다."), cp949(u8"저장하였습니다.")}));
}

TEST_F(StrategyGroupTest, MultipliersMustBePositiveWholeNumbers) {
  for (const char* bad : {"0", "-2", "x", "1.5", ""}) {
    SCOPED_TRACE(bad);
    MakeGroupOfThree();
    // A good save comes first so that the store holds a known 2 for Lee, against which the refused
    // save can be checked.
    Click(Dlg::kSaveGroupButtonId);
    responder_->Clear();
    page_->group_grid().SetCellText(4, 2, bad);
    Click(Dlg::kSaveGroupButtonId);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"승수는 1 이상의 정수로 입력하십시요.")});
    EXPECT_EQ(StoredAccounts("G1")[1].second, "2");
    // The cell is made valid again, so the next refusal can come just from the group's own
    // multiplier box.
    page_->group_grid().SetCellText(4, 2, "2");
    SetMultiplier(bad);
    responder_->Clear();
    // A refused save answers the page command with 0, and the message is the same as for a bad
    // cell.
    EXPECT_EQ(winport::SendMessage(page_->hwnd(), UM_PAGE_COMMAND, kPageSave,
                                   reinterpret_cast<winport::LPARAM>("SAVEGROUP")),
              0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"승수는 1 이상의 정수로 입력하십시요.")});
    // Each pass creates G1 anew, so the group is removed at the end, after the page showing it.
    page_.reset();
    ASSERT_EQ(terminal::CUserDataMng::Instance().DeleteGroup("G1", kSecurities, kUser), 1);
  }
}

TEST_F(StrategyGroupTest, TheNewGroupDialogRefusesAnEmptyNameOrABadMultiplier) {
  OpenPage();
  struct Case {
    const char* name;
    const char* multiplier;
    const char8_t* text;
  };
  // Each row breaks one input and keeps the other valid, so the message shows which check refused
  // it. A name of blanks counts as empty.
  const Case cases[] = {{"   ", "1", u8"그룹명을 입력하십시요."}, {"G9", "0", u8"승수는 1 이상의 정수로 입력하십시요."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder_->Clear();
    responder_->ScriptDialog(GroupAddDlg::kTemplateId, [&c](winport::Dialog& dialog) {
      auto& add = static_cast<GroupAddDlg&>(dialog);
      add.name_edit().set_text(c.name);
      add.multiplier_edit().set_text(c.multiplier);
      add.ok_button().UserClick();
      add.cancel_button().UserClick();  // the refused dialog stays open until cancelled
    });
    Click(Dlg::kAddGroupButtonId);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(c.text)});
    EXPECT_TRUE(page_->group_combo().items().empty());
  }
}

TEST_F(StrategyGroupTest, CaptionsAndTheBackgroundLabelTakeThePageColours) {
  OpenPage();
  const auto colour = [](const winport::Control& control) {
    const auto it = control.properties().find(terminal::dispid::kLabelBackground);
    return it == control.properties().end() ? -1 : winport::VariantToInt(it->second);
  };
  // The texts are collected in order, so the comparison below also catches a missing, extra or
  // moved caption, which the colour check alone would let through.
  std::vector<std::string> texts;
  for (const terminal::VQLabel& caption : page_->captions()) {
    texts.push_back(caption.text());
    EXPECT_EQ(colour(caption), 52);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{cp949(u8"그룹명"), cp949(u8"계좌유형"), cp949(u8"그룹유형"),
                                             cp949(u8"승수")}));
  EXPECT_EQ(colour(page_->background()), 54);
  const winport::Brush* brush = winport::AnsweredBrush(winport::SendMessage(page_->hwnd(), winport::WM_CTLCOLORDLG));
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->colour, winport::RGB(206, 208, 210));
  EXPECT_FALSE(brush->hollow);
  // The label is compared in page coordinates: after the resize it has to cover the full 640 by
  // 380.
  winport::MoveWindow(page_->hwnd(), 0, 0, 640, 380);
  EXPECT_EQ(winport::GetWindowRectInParent(page_->background().hwnd()), (winport::RECT{0, 0, 640, 380}));
}

TEST_F(StrategyGroupTest, TheNewGroupDialogFocusesItsNameAMomentAfterOpeningAndTakesEnter) {
  winport::testing::ScopedManualClock clock;
  winport::testing::ScopedKeyState keys;
  OpenPage();
  responder_->ScriptDialog(GroupAddDlg::kTemplateId, [&](winport::Dialog& dialog) {
    auto& add = static_cast<GroupAddDlg&>(dialog);
    // The 7 is a marker. It is still there after 99 ms, and at 100 ms the timer replaces it with
    // "1 " while moving the focus to the name, so the test can tell that the default is filled in
    // by the timer.
    add.multiplier_edit().set_text("7");
    clock->Advance(99);
    winport::PumpPending();
    EXPECT_EQ(winport::GetFocus(), dialog.hwnd());
    EXPECT_EQ(add.multiplier_edit().text(), "7");
    clock->Advance(1);
    winport::PumpPending();
    EXPECT_EQ(winport::GetFocus(), add.name_edit().hwnd()) << "timer 120";
    EXPECT_EQ(add.multiplier_edit().text(), "1 ");
    clock->Advance(1000);
    winport::PumpPending();
    EXPECT_EQ(add.multiplier_edit().text(), "1 ") << "once only";
    add.name_edit().set_text("G5");
    winport::PressKey(winport::VK_RETURN);
  });
  Click(Dlg::kAddGroupButtonId);
  EXPECT_EQ(page_->group_combo().items(), std::vector<std::string>{"G5"});
  // The dialog's default was "1 " with a trailing blank; the group is created with the blank
  // removed.
  EXPECT_EQ(page_->multiplier_edit().text(), "1");

  // Enter is refused as the button is: the dialog stays open.
  responder_->Clear();
  responder_->ScriptDialog(GroupAddDlg::kTemplateId, [](winport::Dialog& dialog) {
    // The name is still empty here, so Enter has to be refused. The pump gives a wrongly closing
    // dialog the chance to do so before its visibility is checked, and Escape then ends it so that
    // the click on the add button can return.
    winport::PressKey(winport::VK_RETURN);
    winport::PumpPending();
    EXPECT_TRUE(winport::IsWindowVisible(dialog.hwnd()));
    winport::PressKey(winport::VK_ESCAPE);
  });
  Click(Dlg::kAddGroupButtonId);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"그룹명을 입력하십시요.")});
  EXPECT_EQ(page_->group_combo().items(), std::vector<std::string>{"G5"});
}

TEST_F(StrategyGroupTest, AccountsJoinOnlyOnceAndOnlyOfTheGroupsKind) {
  OpenPage();
  AddGroup("G1", GroupAddDlg::kKospiRadioId, "1");
  // The first double-click adds Kim, the second is refused as a duplicate, and row 4 is refused
  // because Choi's account is of another kind. One row remains in the group.
  page_->account_grid().UserDoubleClick(1, 1);
  page_->account_grid().UserDoubleClick(1, 1);
  page_->account_grid().UserDoubleClick(1, 4);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cp949(u8"이미 동일 데이터가 입력되어 있습니다."),
                                                  cp949(u8"계좌 타입이 일치하지 않습니다.")}));
  EXPECT_EQ(page_->group_grid().max_rows(), 1);

  // The kind filter of the account list.
  page_->type_combo().UserSelect(1);
  // With entry 1 chosen, the list is filled again with the matching accounts alone, so Choi moves
  // from row 4 to row 1.
  EXPECT_EQ(page_->account_grid().max_rows(), 1);
  EXPECT_EQ(page_->account_grid().CellText(2, 1), "Choi");
}

TEST_F(StrategyGroupTest, RowsMoveAndGoAndEachChangeMarksTheGroup) {
  MakeGroupOfThree();
  Click(Dlg::kSaveGroupButtonId);
  // Joins the owner names in column 2 from top to bottom, so one string comparison covers both the
  // order and the number of rows.
  const auto names = [this] {
    std::string all;
    for (int row = 1; row <= page_->group_grid().max_rows(); ++row) all += page_->group_grid().CellText(2, row) + " ";
    return all;
  };
  page_->group_grid().UserClick(1, 1);
  Click(Dlg::kUpButtonId);  // the first row stays
  EXPECT_EQ(names(), "Kim Lee Park ");
  page_->button(Dlg::kSaveGroupButtonId)->UserClick();
  ASSERT_EQ(page_->modified(), 0);
  page_->group_grid().UserClick(1, 1);
  ASSERT_EQ(page_->selected_row(), 1);
  // The selected row must outlast a save: Down moves Kim without another click on the grid.
  Click(Dlg::kSaveGroupButtonId);
  Click(Dlg::kDownButtonId);
  EXPECT_EQ(names(), "Lee Kim Park ");
  EXPECT_EQ(page_->modified(), 1);
  // The selection travels with the moved row. Kim went to row 2, and Up takes the same account
  // back to row 1.
  Click(Dlg::kUpButtonId);
  EXPECT_EQ(names(), "Kim Lee Park ");
  page_->group_grid().UserClick(1, 3);
  Click(Dlg::kDownButtonId);  // the last row stays
  EXPECT_EQ(names(), "Kim Lee Park ");

  page_->group_grid().UserDoubleClick(4, 2);  // the multiplier cell is edited, not deleted
  EXPECT_EQ(names(), "Kim Lee Park ");
  // A double-click outside the multiplier column removes the row, here Lee in row 2.
  page_->group_grid().UserDoubleClick(2, 2);
  EXPECT_EQ(names(), "Kim Park ");
  Click(Dlg::kDeleteAllButtonId);
  EXPECT_EQ(page_->group_grid().max_rows(), 0);
  responder_->Clear();
  // An emptied group cannot be saved; the page asks for an account first.
  Click(Dlg::kSaveGroupButtonId);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"계좌를 추가하십시요.")});
}

TEST_F(StrategyGroupTest, DeletingAGroupAsksFirst) {
  MakeGroupOfThree();
  Click(Dlg::kSaveGroupButtonId);
  responder_->Clear();
  // The first click is answered with "no" and must keep the group; the second, answered with
  // "yes", removes it.
  responder_->QueueAnswer(winport::IDNO);
  Click(Dlg::kDeleteGroupButtonId);
  EXPECT_EQ(page_->group_combo().items().size(), 1u);
  responder_->QueueAnswer(winport::IDYES);
  Click(Dlg::kDeleteGroupButtonId);
  // The question names the group to be deleted, so the user can see which one it is.
  EXPECT_EQ(BoxTexts()[0], cp949(u8"[G1]그룹을 삭제하시겠습니까?"));
  EXPECT_TRUE(page_->group_combo().items().empty());
  EXPECT_EQ(page_->modified(), 0);
  responder_->Clear();
  // With the last group gone nothing is selected, and saving asks for a group instead of
  // complaining about missing accounts.
  Click(Dlg::kSaveGroupButtonId);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"선택된 그룹정보가 없습니다. 그룹을 먼저 선택하십시요.")});
}

}  // namespace
}  // namespace tradepilot
