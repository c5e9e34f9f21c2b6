// The strategy editor keeps the quote cache and the real-time subscriptions
// in step with the item codes it saves, against the simulated server.
#include "page_command.h"
#include "realtime_fixture.h"
#include "strategy_editor_dlg.h"

namespace tradepilot::testing {
namespace {

class StrategyEditorQuotesTest : public RealTimeTest {
 protected:
  void SetUp() override {
    RealTimeTest::SetUp();
    quotes_->SetQuote("101S3000", QuoteAround("F 2603", "256.10", 256.10));
    quotes_->SetQuote("201S3250", QuoteAround("C 2603 325", "1.25", 1.25));
    AddStrategy(u8"자동");  // "tt" on 101S3000
    LoadQuotes("101S3000");
    SubscribeSentinel();
    view_->send_button().UserClick();  // a save waits until sending stops
    ASSERT_FALSE(view_->sending());
    ASSERT_NE(view_->strategy_manager(), nullptr);
    editor_ = view_->strategy_manager()->strategy_editor();
    ASSERT_NE(editor_, nullptr);
  }

  // The editor reads the store again, then saves `name` with `code`.
  void SaveWithCode(const std::string& name, const std::string& code) {
    winport::SendMessage(editor_->hwnd(), UM_PAGE_COMMAND, kPageReload, 0);
    winport::SendMessage(editor_->hwnd(), UM_PAGE_COMMAND, kPageShow, reinterpret_cast<winport::LPARAM>(name.c_str()));
    ASSERT_EQ(editor_->edit(StrategyEditorDlg::kNameEditId)->text(), name);
    editor_->code().set_text(code);
    responder_->Clear();
    editor_->save_button().UserClick();
    ASSERT_EQ(responder_->boxes().size(), 1u);
    ASSERT_EQ(responder_->boxes()[0].text, winport::cp949(u8"저장되었습니다."));
  }

  static bool Cached(const std::string& code) {
    const terminal::SiseDataMap* list = cache().GetSiseDataList();
    return list && list->contains(code);
  }

  StrategyEditorDlg* editor_ = nullptr;
};

TEST_F(StrategyEditorQuotesTest, AnItemCodeNoOtherStrategyUsesLeavesTheCacheAndItsSubscription) {
  SaveWithCode("tt", "201S3250");

  // The new code gets its snapshot, then its quote records.
  ASSERT_TRUE(PumpUntilPatient([] { return cache().GetSiseData("201S3250", 0) == "1.25"; }));
  EXPECT_EQ(quotes_->RequestedCodes().back(), std::vector<std::string>{"201S3250"});
  PushAndSettle(sim::QuotePush('K', "201S3250", {"", "1.30", {}, {}}));
  EXPECT_EQ(cache().GetSiseData("201S3250", 0), "1.30");

  // The old one is gone from the cache, and its records no longer reach the
  // screen: cached again by hand, it stays without a price.
  EXPECT_FALSE(Cached("101S3000"));
  cache().AddSiseData("101S3000");
  PushAndSettle(sim::QuotePush('K', "101S3000", {"", "257.00", {}, {}}));
  EXPECT_EQ(cache().GetSiseData("101S3000", 0), "");
  EXPECT_TRUE(quotes_->Problems().empty());
}

TEST_F(StrategyEditorQuotesTest, AnItemCodeAnotherStrategyStillUsesKeepsItsQuotes) {
  strategy_.Name = "t2";
  AddStrategy(u8"자동");  // also on 101S3000
  const std::size_t snapshots = quotes_->RequestedCodes().size();
  SaveWithCode("tt", "201S3250");
  ASSERT_TRUE(PumpUntilPatient([] { return cache().GetSiseData("201S3250", 0) == "1.25"; }));
  EXPECT_EQ(quotes_->RequestedCodes().size(), snapshots + 1) << "a snapshot for the new code only";

  EXPECT_TRUE(Cached("101S3000"));
  PushAndSettle(sim::QuotePush('K', "101S3000", {"", "257.00", {}, {}}));
  EXPECT_EQ(cache().GetSiseData("101S3000", 0), "257.00") << "still pushed";

  // Saving a code that is cached already asks no snapshot.
  SaveWithCode("t2", "201S3250");
  winport::PumpPending();
  EXPECT_EQ(quotes_->RequestedCodes().size(), snapshots + 1);
  EXPECT_FALSE(Cached("101S3000")) << "the last user moved away";
}

}  // namespace
}  // namespace tradepilot::testing
