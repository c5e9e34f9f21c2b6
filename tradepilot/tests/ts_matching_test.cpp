// The link-mode dialog against a real store file: what it shows, what a
// click changes, what "저장" stores and "취소" leaves.
#include "ts_matching_dlg.h"

#include <gtest/gtest.h>

#include "page_fixture.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

using winport::cp949;

using testing::kSecurities;
using testing::kUser;

// Puts two strategies into the store, S1 with no link mode and S2 with "신규연결", so the dialog has
// both an unset and a set mode to show. A test scripts the clicks first, runs the dialog modally,
// and then reads the modes back through StoredMode.
class TSMatchingTest : public testing::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    auto& store = terminal::CUserDataMng::Instance();
    for (const char* name : {"S1", "S2"}) {
      ASSERT_EQ(store.InsertStrategy(terminal::CStrategyData(name), "", cp949(u8"자동"), kSecurities, kUser), 1);
    }
    ASSERT_NE(terminal::CStrategyList::Instance().GetStrategy("S2"), nullptr);
    // The edit is made on a copy and handed to UpdateStrategy, so the list's own entry changes
    // only through the update.
    terminal::CStrategyData s2 = *terminal::CStrategyList::Instance().GetStrategy("S2");
    s2.LinkMode = cp949(u8"신규연결");
    ASSERT_EQ(terminal::CStrategyList::Instance().UpdateStrategy("S2", s2), 1);
  }

  static std::string StoredMode(const char* name) {
    // Reopening first makes the check read what was stored, not what the dialog left in memory.
    ReopenStore();
    const terminal::CStrategyData* strategy = terminal::CStrategyList::Instance().GetStrategy(name);
    return strategy ? strategy->LinkMode : "(missing)";
  }
};

TEST_F(TSMatchingTest, ShowsEachModeAndStoresTheChosenOnes) {
  // The script has to be set before DoModal and must end by pressing a button, because DoModal
  // returns only once the dialog has closed.
  responder_->ScriptDialog(TSMatchingDlg::kTemplateId, [](winport::Dialog& dialog) {
    auto& matching = static_cast<TSMatchingDlg&>(dialog);
    terminal::VQGrid& grid = matching.grid();
    // An empty mode shows as continuous.
    EXPECT_EQ(grid.CellText(2, 1), "");
    // Cells are addressed by column, then row: S1 is row 1 and S2 row 2, column 2 marks a new link
    // and column 3 a continuous one.
    EXPECT_EQ(grid.CellText(3, 1), cp949(u8"연결"));
    EXPECT_EQ(grid.CellText(2, 2), cp949(u8"연결"));
    EXPECT_EQ(grid.CellText(3, 2), "");
    EXPECT_NE(matching.new_note().text().find(cp949(u8"[TS거래 신규연결]")), std::string::npos);
    grid.UserClick(3, 2);
    grid.UserClick(1, 1);  // the name column changes nothing
    EXPECT_EQ(grid.CellText(3, 1), cp949(u8"연결"));
    matching.save_button().UserClick();
  });
  EXPECT_EQ(TSMatchingDlg(parent_.hwnd()).DoModal(), winport::IDOK);
  // S1 was never clicked, yet saving turns its empty mode into the continuous one that was shown.
  EXPECT_EQ(StoredMode("S1"), cp949(u8"연속연결"));
  EXPECT_EQ(StoredMode("S2"), cp949(u8"연속연결"));
}

TEST_F(TSMatchingTest, CancelStoresNothing) {
  responder_->ScriptDialog(TSMatchingDlg::kTemplateId, [](winport::Dialog& dialog) {
    auto& matching = static_cast<TSMatchingDlg&>(dialog);
    matching.grid().UserClick(2, 1);
    matching.cancel_button().UserClick();
  });
  EXPECT_EQ(TSMatchingDlg(parent_.hwnd()).DoModal(), winport::IDCANCEL);
  // The click would have made S1 a new link; after the cancel its mode is still empty, which
  // "(missing)" keeps apart from a lost strategy.
  EXPECT_EQ(StoredMode("S1"), "");
  EXPECT_EQ(StoredMode("S2"), cp949(u8"신규연결"));
}

}  // namespace
}  // namespace tradepilot
