// The strategy tab's container with its two real pages: switching pages asks
// to save unsaved changes first.
#include "strategy_manager.h"

#include <gtest/gtest.h>

#include "page_command.h"
#include "page_fixture.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/window_registry.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

using winport::cp949;

// Runs a real StrategyManager with its two real pages inside an 800 by 500 parent window and
// checks how it switches between them. CreatePage builds both pages at once, so a test can use the
// hidden one before it is ever shown. Clicks on the radio buttons drive the switching, and the
// answers a test queues in the responder stand for the user's replies to the save question. The
// base SetUp has to run first, since the manager is created under its parent window.
class StrategyManagerTest : public testing::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    ASSERT_TRUE(manager_.CreatePage(parent_.hwnd(), winport::RECT{0, 0, 800, 500}));
  }

  bool Visible(winport::Window* page) { return (winport::GetWindowStyle(page->hwnd()) & winport::WS_VISIBLE) != 0; }

  StrategyManager manager_;
};

TEST_F(StrategyManagerTest, HoldsBothPagesAndShowsTheEditorFirst) {
  EXPECT_EQ(terminal::FGetWindowObject(kStrategyEditorName), manager_.strategy_editor());
  EXPECT_EQ(terminal::FGetWindowObject(kStrategyGroupName), manager_.group_editor());
  EXPECT_TRUE(Visible(manager_.strategy_editor()));
  EXPECT_FALSE(Visible(manager_.group_editor()));
  // The page that is still hidden already has its final place: one pixel in from the left and
  // right edges, below a 28 pixel strip, down to the bottom.
  EXPECT_EQ(winport::GetWindowRectInParent(manager_.group_editor()->hwnd()), (winport::RECT{1, 28, 799, 500}));
  manager_.group_radio().UserClick();
  EXPECT_TRUE(responder_->boxes().empty());
  EXPECT_EQ(manager_.editor_selector(), StrategyManager::kGroupEditor);
  EXPECT_TRUE(Visible(manager_.group_editor()));
  EXPECT_FALSE(Visible(manager_.strategy_editor()));
}

TEST_F(StrategyManagerTest, LeavingAChangedPageAsksFirst) {
  struct Case {
    const char* name;
    int answer;
    int shown_after;
    bool changed_after;
  };
  const Case cases[] = {
      {"cancel", winport::IDCANCEL, StrategyManager::kStrategyEditor, true},
      {"yes, save refused", winport::IDYES, StrategyManager::kStrategyEditor, true},
      {"no", winport::IDNO, StrategyManager::kGroupEditor, false},
  };
  // The cases share one manager, so their order matters: the first two must leave the strategy
  // page up for the next round, and "no" comes last because it moves on to the group page.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager_.strategy_editor()->check(StrategyEditorDlg::kReOrderCheckId)->UserClick();
    responder_->Clear();
    responder_->QueueAnswer(c.answer);
    manager_.group_radio().UserClick();
    const auto boxes = responder_->boxes();
    // Only the first box is checked, so a save that is refused may show further boxes of its own.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, cp949(u8"전략을 저장하시겠습니까?"));
    EXPECT_EQ(boxes[0].type, winport::MB_YESNOCANCEL | winport::MB_ICONINFORMATION);
    EXPECT_EQ(manager_.editor_selector(), c.shown_after);
    EXPECT_EQ(manager_.strategy_editor()->modified() == 1, c.changed_after);
    // The click lands on the group radio before the question is answered, so a switch that does
    // not happen must set both radios back.
    EXPECT_EQ(manager_.editor_radio().state(), c.shown_after == StrategyManager::kStrategyEditor ? 1 : 0);
    EXPECT_EQ(manager_.group_radio().state(), c.shown_after == StrategyManager::kGroupEditor ? 1 : 0);
  }
  // From the group page the same, with its own question.
  manager_.group_editor()->group_grid().UserClick(1, 1);
  // This part relies on the loop having ended on the group page.
  responder_->Clear();
  responder_->QueueAnswer(winport::IDCANCEL);
  manager_.editor_radio().UserClick();
  ASSERT_EQ(responder_->boxes().size(), 1u);
  EXPECT_EQ(responder_->boxes()[0].text, cp949(u8"계좌그룹을 저장하시겠습니까?"));
  EXPECT_EQ(manager_.editor_selector(), StrategyManager::kGroupEditor);
}

}  // namespace
}  // namespace tradepilot
