// The settings page against a real store file: what it shows, what "저장"
// stores (and refuses), and the deletion of the order log of a date range.
#include "config_dlg.h"

#include <gtest/gtest.h>

#include <optional>

#include "page_command.h"
#include "page_fixture.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/request_order.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/window_registry.h"
#include "winport/shell/file_dialog.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

using winport::cp949;
using Dlg = ConfigDlg;

using testing::kSecurities;
using testing::kUser;

// Holds the page under test. Each test prepares the store or the settings first and then calls
// OpenPage, because the page reads its values when it is created.
class ConfigDlgTest : public testing::PageTest {
 protected:
  // The page has to go before the base fixture takes down what it was created on, such as the
  // parent window.
  void TearDown() override {
    page_.reset();
    PageTest::TearDown();
  }

  // A failed assertion here leaves only this helper, not the test that called it.
  void OpenPage() {
    page_.emplace();
    ASSERT_TRUE(page_->CreatePage(parent_.hwnd(), winport::RECT{0, 0, 600, 400}));
  }

  // The settings as the next start of the screen reads them.
  static terminal::CConfigData& Reread() {
    ReopenStore();
    terminal::CUserDataMng::Instance().LoadOrderConfigData();
    return terminal::CConfigData::Instance();
  }

  // Counts through the return value of GetOrderLog; the bounds are the lowest and highest 14-digit
  // times, so no entry is left out by its time.
  static int LogEntries() {
    terminal::COrderLogList log;
    return terminal::CUserDataMng::Instance().GetOrderLog(log, "00000000000000", "99999999999999", kSecurities, kUser,
                                                          "", "", "");
  }

  // Optional so that a test can decide when the page is created and can destroy it before
  // rereading the store.
  std::optional<Dlg> page_;
};

TEST_F(ConfigDlgTest, ShowsTheStoredSettingsAndStoresTheEditedOnes) {
  terminal::CConfigData& config = terminal::CConfigData::Instance();
  config.SetTSMatching(1);
  config.SetBatchSquarePriceType(2);
  config.SetPreserveTerm(6);
  config.SetAlarmAutoFile("C:\\Sounds\\auto.wav");
  ASSERT_EQ(terminal::CUserDataMng::Instance().SaveOrderConfigData(), 1);
  // Wipes the values in memory after the save, so whatever the page shows below must have come
  // from the store.
  config.ResetSettings();

  OpenPage();
  EXPECT_EQ(page_->check(Dlg::kTSMatchingCheckId).state(), 1);
  EXPECT_EQ(page_->check(Dlg::kBatchSquareCheckId).state(), 0);
  EXPECT_EQ(page_->price_type().selected(), 2);
  EXPECT_EQ(page_->price_type().items().size(), 5u);
  EXPECT_EQ(page_->term().text(), "6");
  EXPECT_EQ(page_->alarm_auto_file().text(), "C:\\Sounds\\auto.wav");

  // A click flips the box: matching was stored as 1 and ends as 0, while the two boxes after it go
  // from 0 to 1.
  page_->check(Dlg::kTSMatchingCheckId).UserClick();
  page_->check(Dlg::kAutoDeleteCheckId).UserClick();
  page_->check(Dlg::kAlarmSemiAutoCheckId).UserClick();
  page_->alarm_semi_auto_file().set_text("C:\\Sounds\\semi.wav");
  page_->price_type().UserSelect(4);
  page_->term().set_text("12");
  page_->save_button().UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"저장되었습니다.")});
  page_.reset();

  const terminal::CConfigData& stored = Reread();
  EXPECT_EQ(stored.GetTSMatching(), 0);
  EXPECT_EQ(stored.GetAutoDelete(), 1);
  EXPECT_EQ(stored.GetAlarmSemiAuto(), 1);
  EXPECT_EQ(stored.GetAlarmSemiAutoFile(), "C:\\Sounds\\semi.wav");
  // A field nobody edited must survive the save with its old value.
  EXPECT_EQ(stored.GetAlarmAutoFile(), "C:\\Sounds\\auto.wav");
  EXPECT_EQ(stored.GetBatchSquare(), 0);
  EXPECT_EQ(stored.GetBatchSquarePriceType(), 4);  // kept for when batch square is on again
  EXPECT_EQ(stored.GetPreserveTerm(), 12);
}

TEST_F(ConfigDlgTest, HeadingsAndTheBackgroundLabelTakeThePageColours) {
  OpenPage();
  // Returns -1 when the label or its background property is absent, so the comparison fails
  // instead of the test crashing. The explicit 64-bit type lets both return statements deduce the
  // same result type.
  const auto colour = [this](winport::UINT id) {
    const auto* label = dynamic_cast<winport::Control*>(winport::FromHandle(winport::GetDlgItem(page_->hwnd(), id)));
    if (label == nullptr) return std::int64_t{-1};
    const auto it = label->properties().find(terminal::dispid::kLabelBackground);
    return it == label->properties().end() ? std::int64_t{-1} : winport::VariantToInt(it->second);
  };
  for (winport::UINT heading : {14080u, 14086u, 14090u, 14093u, 14095u, 14096u}) {
    SCOPED_TRACE(heading);
    EXPECT_EQ(colour(heading), 52);
  }
  // Resizing the page must stretch the background label over the whole new area, which the
  // rectangle check below confirms.
  winport::MoveWindow(page_->hwnd(), 0, 0, 700, 420);
  EXPECT_EQ(colour(Dlg::kBackgroundLabelId), 54);
  EXPECT_EQ(winport::GetWindowRectInParent(winport::GetDlgItem(page_->hwnd(), Dlg::kBackgroundLabelId)),
            (winport::RECT{0, 0, 700, 420}));
}

TEST_F(ConfigDlgTest, EachBrowseButtonChoosesTheWaveFileOfItsAlarmUntilSaved) {
  OpenPage();
  page_->alarm_auto_file().set_text("C:\\Sounds\\old.wav");
  // Answers are queued before the click that opens the dialog and are used up in order, one per
  // dialog.
  responder_->QueueFile("C:\\Sounds\\new auto.wav");
  page_->auto_browse_button().UserClick();
  responder_->QueueFile(std::nullopt);  // cancelled: the field stays
  page_->semi_auto_browse_button().UserClick();
  responder_->QueueFile("D:\\semi.wav");
  page_->semi_auto_browse_button().UserClick();
  EXPECT_EQ(page_->alarm_auto_file().text(), "C:\\Sounds\\new auto.wav");
  EXPECT_EQ(page_->alarm_semi_auto_file().text(), "D:\\semi.wav");

  const std::vector<winport::OPENFILENAME> asked = responder_->file_dialogs();
  // The cancelled dialog counts too, so three clicks give three requests. The assertion stops the
  // test if one is missing.
  ASSERT_EQ(asked.size(), 3u);
  for (const winport::OPENFILENAME& request : asked) {
    EXPECT_EQ(request.hwndOwner, page_->hwnd());
    EXPECT_EQ(request.filter, "Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||");
    EXPECT_EQ(request.default_extension, "");
    // The dialog starts with no file name even though the first field already held old.wav.
    EXPECT_EQ(request.file, "");
    EXPECT_EQ(request.flags, winport::OFN_HIDEREADONLY | winport::OFN_OVERWRITEPROMPT);
  }
  EXPECT_EQ(page_->auto_browse_button().text(), "...");

  // Leaving without "저장" stores nothing.
  page_.reset();
  EXPECT_EQ(Reread().GetAlarmAutoFile(), "");
  EXPECT_EQ(terminal::CConfigData::Instance().GetAlarmSemiAutoFile(), "");
}

// Covers zero, text, an empty field, a negative number and a fraction; each must bring up the same
// message and leave the settings as they were.
TEST_F(ConfigDlgTest, RefusesATermThatIsNotAPositiveNumberOfMonths) {
  OpenPage();
  for (const char* term : {"0", "abc", "", "-3", "1.5"}) {
    SCOPED_TRACE(term);
    // Drops the boxes of the previous round, so that the comparison below sees exactly one
    // message.
    responder_->Clear();
    // Gives the refused save something else to store. The click flips the box each round, so in
    // the rounds that leave it ticked a 0 below proves that the term is checked before any setting
    // is written.
    page_->check(Dlg::kTSMatchingCheckId).UserClick();
    page_->term().set_text(term);
    page_->save_button().UserClick();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"보관기간은 1 이상의 개월 수로 입력하십시요.")});
    EXPECT_EQ(terminal::CConfigData::Instance().GetTSMatching(), 0) << "nothing stored";
  }
  // No save succeeded, so the term read back is still the default of 3.
  EXPECT_EQ(Reread().GetPreserveTerm(), 3);
}

// Comparing the whole list of boxes also proves that the success message does not appear beside
// the failure.
TEST_F(ConfigDlgTest, AFailedSaveIsNotReportedAsSaved) {
  OpenPage();
  terminal::CUserDataMng::DestroyInstance();  // the store is gone
  page_->save_button().UserClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{cp949(u8"저장에 실패하였습니다.")});
}

TEST_F(ConfigDlgTest, DeletesTheOrderLogOfTheChosenDaysAndTellsTheOrderPage) {
  // The times sit on both edges of 5 January: the second before it, its first and last seconds,
  // and the midnight after it. An off-by-one in either bound would change the count.
  for (const char* time : {"20260104235959", "20260105000000", "20260105235959", "20260106000000"}) {
    terminal::CRequestOrder order;
    order.m_strOrderKey = time;
    order.m_strOrderTime = time;
    order.m_strAccount = "1234567831";
    order.m_strCode = "101W3000";
    ASSERT_EQ(terminal::CUserDataMng::Instance().AddOrder(order), 1);
  }
  winport::testing::RecordingWindow order_page;
  ASSERT_TRUE(order_page.CreateTopLevel());
  // Registered under this name, the recording window stands in for the order page and catches what
  // the settings page sends it.
  terminal::FRegWindow("OrderLogDlg", &order_page);
  OpenPage();

  // Refused: a start after the end; then the user cancels.
  page_->from_date().set_text("20260106");
  page_->to_date().set_text("20260105");
  page_->delete_button().UserClick();
  page_->from_date().set_text("20260105");
  // Queued only now because the reversed range is refused before the confirmation is asked.
  responder_->QueueAnswer(winport::IDCANCEL);
  page_->delete_button().UserClick();
  // Neither the refused nor the cancelled attempt may delete anything, so all four entries remain.
  EXPECT_EQ(LogEntries(), 4);

  responder_->QueueAnswer(winport::IDOK);
  page_->delete_button().UserClick();
  // The order matters: the date error, the question that was cancelled, then the question that was
  // accepted. No further box follows the deletion.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{cp949(u8"입력 날짜에 오류가 있습니다."),
                                                  cp949(u8"데이터를 삭제하시겠습니까? 삭제 후에는 복구할 수 없습니다."),
                                                  cp949(u8"데이터를 삭제하시겠습니까? 삭제 후에는 복구할 수 없습니다.")}));
  EXPECT_EQ(LogEntries(), 2);  // the whole of the 5th, nothing else
  const auto told = order_page.UserMessages();
  // Exactly one message for three clicks shows that only the completed deletion is announced.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].message, UM_PAGE_COMMAND);
  EXPECT_EQ(told[0].wParam, kPageShow);
  EXPECT_TRUE(winport::IsWindowEnabled(page_->delete_button().hwnd()));
  // The order window is a local that dies at the end of this body, before TearDown runs, so the
  // page is destroyed first here.
  page_.reset();
}

}  // namespace
}  // namespace tradepilot
