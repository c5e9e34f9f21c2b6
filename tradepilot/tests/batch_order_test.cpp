// The pieces of the batch dialogs that need no server: the order TR's
// descriptor for each sender, the price spin of the modify dialog and the
// batch square's choice of quote.
#include <gtest/gtest.h>

#include "order_sender.h"
#include "square_all_dlg.h"
#include "update_all_dlg.h"
#include "winport/base/text.h"

namespace tradepilot {
namespace {

// Builds one request per sender from the same two 95-byte records, so the sender's parameter is
// the only input that differs between the rounds.
TEST(BatchOrderTest, TheOrderTrDescriptorCarriesEachSendersParameter) {
  struct Case {
    const char* name;
    std::int32_t param;
  };
  const Case kCases[] = {{"automatic orders", kAutoOrderTrParam}, {"batch dialogs", kBatchOrderTrParam}};
  const std::vector<std::string> records(2, std::string(95, '1'));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto request = BuildOrderTrRequest(0x55, 7, records, c.param);
    EXPECT_EQ(request->param1, c.param);
    EXPECT_EQ(request->param2, 2);
    EXPECT_EQ(request->request_type, 'T');
    EXPECT_EQ(request->window_id, 7);
    EXPECT_EQ(request->request_kind, 1);
    EXPECT_EQ(request->TrCode(), "pibofwng");
    // One reply window is listed per record, so two records repeat the sending window 0x55 twice.
    EXPECT_EQ(request->reply_windows, (std::vector<winport::HWND>{0x55, 0x55}));
    // The braces make a list holding the single number 530, that is 254 plus 138 for each of the
    // two records; body_length must equal that same total.
    EXPECT_EQ(request->list5, std::vector<std::int16_t>{254 + 138 * 2});
    EXPECT_EQ(request->body_length, 254u + 138 * 2);
  }
  EXPECT_EQ(kBatchOrderTrParam, 30);
}

// The step is 0.01 below 3.00 and 0.05 from 3.00 up, judged on the old price: 3.00 spun down gives
// 2.95, not 2.99. Zero is the floor, an empty field counts as zero, and a direction other than 0
// or 1 changes nothing.
TEST(BatchOrderTest, SpinStepsByTheValueBeforeTheChange) {
  struct Case {
    const char* price;
    int direction;
    const char* result;
  };
  const Case kCases[] = {
      {"2.99", 1, "3.00"}, {"3.00", 1, "3.05"}, {"3.00", 0, "2.95"}, {"0.01", 0, "0.00"},
      {"0.00", 0, "0.00"}, {"", 1, "0.01"},     {"2.50", 2, "2.50"}, {"12.3", 1, "12.35"},
  };
  for (const Case& c : kCases) EXPECT_EQ(SpinPrice(c.price, c.direction), c.result) << c.price << " " << c.direction;
}

TEST(BatchOrderTest, TheBatchSquareQuoteFollowsThePriceTypeAndTheSide) {
  const std::string sell = winport::cp949(u8"매도");
  const std::string buy = winport::cp949(u8"매수");
  struct Case {
    int type;
    // A reference, so the sell and buy strings must outlive the table.
    const std::string& side;
    std::optional<int> kind;
  };
  // Type 1 gives quote 0 for both sides. In the other rows with a quote a sell gives type minus 1
  // and a buy type plus 4, so type 6 gives 5 or 10. Types 0, 7 and -1 give no quote, which is
  // distinct from quote 0.
  const Case kCases[] = {
      {0, sell, std::nullopt}, {1, sell, 0}, {1, buy, 0},  {2, sell, 1},  {2, buy, 6},
      {4, sell, 3},            {6, sell, 5}, {6, buy, 10}, {7, buy, std::nullopt}, {-1, sell, std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(BatchSquareQuoteKind(c.type, c.side), c.kind) << c.type;
  EXPECT_EQ(BatchSquareQuoteKind(2, ""), 6) << "anything but a sell is a buy";
}

}  // namespace
}  // namespace tradepilot
