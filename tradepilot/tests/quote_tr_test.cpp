// The quote snapshot TR's descriptor and body byte by byte, and the quote
// cache filled from its reply rows and from real-time quote records.
#include "quote_tr.h"

#include <gtest/gtest.h>

#include "terminal/userstore/sise_data.h"

namespace tradepilot {
namespace {

// "9001", then each field after 0x1F.
const std::string kFieldList = "\x1F" "9001" "\x1F" "302" "\x1F" "10" "\x1F" "41" "\x1F" "42" "\x1F" "43"
                               "\x1F" "44" "\x1F" "45" "\x1F" "51" "\x1F" "52" "\x1F" "53" "\x1F" "54"
                               "\x1F" "55";

// The query is 4 + 42 = 46 bytes without codes, and each eight-character code adds 9 with its
// mark: 55 and 64. The head's last four digits count the codes.
TEST(QuoteTrTest, BodyForNoneOneAndTwoCodes) {
  struct Case {
    std::vector<std::string> codes;
    std::string head;
    std::string query;
  };
  const Case kCases[] = {
      {{}, "$00000020010000", "9001" + kFieldList},
      {{"101S3000"}, "$00000020010001", "9001" "\x7F" "101S3000" + kFieldList},
      // Codes arrive in 21-byte zero-filled buffers; only the text goes out.
      {{std::string("101S3000") + std::string(13, '\0'), "201S3250"},
       "$00000020010002",
       "9001" "\x7F" "101S3000" "\x7F" "201S3250" + kFieldList},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.codes.size());
    // The digits are spelled out for the three sizes in the table, so a case with another number
    // or length of codes needs its own entry here.
    const std::string length = c.query.size() == 46 ? "00046" : c.query.size() == 55 ? "00055" : "00064";
    // In front of the query stand 15 + 99 + 5 = 119 bytes, the constant used for body_length
    // below.
    const std::string expected = c.head + std::string(99, ' ') + length + c.query + std::string(1, '\0');
    EXPECT_EQ(BuildQuoteBody(c.codes), expected);
    const auto info = BuildQuoteRequest(0x1234, 9, c.codes);
    EXPECT_EQ(info->body, expected);
    EXPECT_EQ(info->body_length, 119 + c.query.size()) << "the zero byte is not counted";
  }
  EXPECT_EQ(BuildQuoteQuery({}).size(), 46u);
  EXPECT_EQ(BuildQuoteQuery({"101S3000"}).size(), 55u);
}

// The codes appear twice in a request, inside the body and again as separate texts, and both must
// be in the same order.
TEST(QuoteTrTest, DescriptorHasTheTablesValues) {
  const auto info = BuildQuoteRequest(0x1234, 17, {"101S3000", "201S3250"});
  EXPECT_EQ(info->request_type, 'T');
  EXPECT_EQ(info->option1, 0);
  EXPECT_EQ(info->option2, 2);
  EXPECT_EQ(info->option3, 0);
  EXPECT_EQ(info->window_id, 17);
  EXPECT_EQ(info->request_kind, 3);
  EXPECT_EQ(std::string(info->tr_code, 8), "pibofidf");
  EXPECT_EQ(std::string(info->screen_no, 6), "059900");
  EXPECT_EQ(std::string(info->screen_no2, 6), "059900");
  EXPECT_EQ(info->param1, 30);
  EXPECT_EQ(info->param2, 1);
  EXPECT_EQ(info->reply_windows, std::vector<winport::HWND>{0x1234});
  EXPECT_EQ(info->list2, std::vector<std::int16_t>{0});
  EXPECT_EQ(info->list3, std::vector<std::int16_t>{1});
  EXPECT_EQ(info->texts, (std::vector<std::string>{"101S3000", "201S3250"}));
  EXPECT_TRUE(info->list5.empty());
}

// The cache is one instance shared by the whole process. SetUp registers the code because prices
// are kept for registered codes alone, and TearDown empties it so no prices reach the next test.
class QuoteCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { cache().AddSiseData("101S3000"); }
  void TearDown() override { cache().Clear(); }

  static terminal::CSiseDataManager& cache() { return terminal::CSiseDataManager::Instance(); }
  // Reading every kind, including the unset ones, lets a test notice a price stored in the wrong
  // place.
  static std::vector<std::string> Prices(std::string_view code) {
    std::vector<std::string> prices;
    for (int kind = 0; kind < terminal::CSiseData::kKinds; ++kind) prices.push_back(cache().GetSiseData(code, kind));
    return prices;
  }
};

// The code is field 0, the name in field 1 is skipped, and fields 2 to 12 become kinds 0 to 10,
// hence the minimum of 2 + 11 = 13. Prices are normalised on the way: "+0256.1" is stored as
// "256.10".
TEST_F(QuoteCacheTest, AReplyRowOfThirteenFieldsOrMoreFillsElevenKinds) {
  const std::vector<std::string> row{" 101S3000 ", " name ", "+0256.1", "256.15", "256.20", "256.25", "256.30",
                                     "256.35",     "256.05", "256.00",  "255.95", "255.90", "255.85", "extra"};
  EXPECT_EQ(ApplyQuoteRow(row), "101S3000");
  EXPECT_EQ(Prices("101S3000"), (std::vector<std::string>{"256.10", "256.15", "256.20", "256.25", "256.30", "256.35",
                                                         "256.05", "256.00", "255.95", "255.90", "255.85"}));
  const std::vector<std::string> thirteen(row.begin(), row.end() - 1);
  EXPECT_EQ(ApplyQuoteRow(thirteen), "101S3000");
}

// One field short rejects the whole row: the ten prices that are present are not stored either, so
// the cache never holds half a row.
TEST_F(QuoteCacheTest, AReplyRowOfTwelveFieldsIsSkipped) {
  const std::vector<std::string> row{"101S3000", "name",   "256.10", "256.15", "256.20", "256.25",
                                     "256.30",   "256.35", "256.05", "256.00", "255.95", "255.90"};
  EXPECT_EQ(ApplyQuoteRow(row), std::nullopt);
  EXPECT_EQ(Prices("101S3000"), std::vector<std::string>(11));
}

TEST_F(QuoteCacheTest, QuoteRecordsByKind) {
  static const char* const kOffers[] = {"256.00", "257.00", "258.00", "259.00", "260.00"};
  static const char* const kBids[] = {"245.50", "244.50", "243.50", "242.50", "241.50"};
  std::vector<std::string> book(40, "9.99");  // fields between the prices are not read
  for (std::size_t i = 0; i < 5; ++i) {
    // Offers are at 3, 11, 19, 27 and 35 and bids at 7, 15, 23, 31 and 39. The last bid is why a
    // book needs 40 fields and one with 39 is refused.
    book[3 + 8 * i] = kOffers[i];
    book[7 + 8 * i] = kBids[i];
  }
  struct Case {
    char kind;
    std::vector<std::string> fields;
    bool stored;
    std::vector<std::string> prices;
  };
  const std::vector<std::string> none(11);
  const std::vector<std::string> current{"257.05", "", "", "", "", "", "", "", "", "", ""};
  // Kind 0, the current price, stays empty after a book record; kinds 1 to 5 take the offers and 6
  // to 10 the bids.
  const std::vector<std::string> groups{"",       "256.00", "257.00", "258.00", "259.00", "260.00",
                                        "245.50", "244.50", "243.50", "242.50", "241.50"};
  // K and O carry the current price, L and P the book. J and M are refused even with enough
  // fields.
  const Case kCases[] = {
      {'K', {"101S3000", "+257.05"}, true, current},
      {'O', {"101S3000", "257.05"}, true, current},
      {'K', {"101S3000"}, false, none},
      {'L', book, true, groups},
      {'P', book, true, groups},
      {'L', std::vector<std::string>(book.begin(), book.end() - 1), false, none},
      {'J', {"101S3000", "999.00"}, false, none},
      {'M', book, false, none},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(1, c.kind) + " with " + std::to_string(c.fields.size()) + " fields");
    // Clearing also removes the code, so it is added again; without that a stored price would have
    // nowhere to go.
    cache().Clear();
    cache().AddSiseData("101S3000");
    EXPECT_EQ(ApplyQuoteRecord(c.kind, "101S3000", c.fields), c.stored);
    EXPECT_EQ(Prices("101S3000"), c.prices);
  }
}

// True means the record's kind and length were accepted, not that a price was kept: the
// unregistered code reads back empty and the list still has the one entry from SetUp.
TEST_F(QuoteCacheTest, ACodeTheCacheDoesNotHoldStaysOut) {
  EXPECT_TRUE(ApplyQuoteRecord('K', "201S3250", {"201S3250", "1.00"}));
  EXPECT_EQ(cache().GetSiseData("201S3250", 0), "");
  EXPECT_EQ(cache().GetSiseDataList()->size(), 1u);
}

}  // namespace
}  // namespace tradepilot
