// The host loads the real packages from beside the tests and plays the
// server's side by hand.
#include "addon_host.h"

#include <gtest/gtest.h>

#include "addon/testing/master_tables.h"
#include "addon/testing/reply_bytes.h"
#include "winport/base/bytes.h"
#include "winport/os/file.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"

namespace addon_host {
namespace {

using addon::testing::Int32s;
using addon::testing::ReplyHeader;

// Builds the middle part of a reply. The code is the master table's kind in a master reply and the
// acode in a chart reply; the count has to match the records that follow.
std::string Middle(std::int32_t code, std::int32_t count, std::int32_t data_type) {
  return addon::testing::MiddleHeaderBytes(code, 0, 0, count, data_type);
}

class AddonHostTest : public winport::testing::TempSandboxTest {
 protected:
  void SetUp() override {
    TempSandboxTest::SetUp();
    std::string error;
    ASSERT_TRUE(host_.LoadPackages(&error)) << error;
  }
  // Asks for the master and answers with two stocks.
  void LoadMaster() {
    // The request is already in the outbox when RequestMaster returns, since everything runs on
    // this thread. Its key is needed to address the answer.
    ASSERT_TRUE(host_.history().RequestMaster());
    const auto outbox = host_.TakeOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    ASSERT_EQ(outbox[0].code, addon::BUS_SEND_MASTER);
    // The codes are stored with a trailing blank, yet the tests find them without it, so the
    // look-up has to ignore that padding.
    const std::string stocks =
        addon::testing::MasterRecord(addon::kStockLayout, 10005930, "005930 ", winport::cp949(u8"삼성전자")) +
        addon::testing::MasterRecord(addon::kStockLayout, 10000660, "000660 ", "SK");
    ASSERT_EQ(host_.DeliverHistoryReply(outbox[0].key, ReplyHeader(addon::PT_MASTER_DATA, 1),
                                        Middle(addon::MASTER_STOCK, 2, 0), stocks),
              1);
  }
  // Answers every chart request with one full stock record whose f1 is its key.
  void AnswerCharts() {
    // The loop runs over a list already taken from the host, so a screen that closes or asks again
    // during a delivery can't disturb it.
    for (const OutgoingRequest& request : host_.TakeOutbox()) {
      ASSERT_EQ(request.code, addon::BUS_SEND_CHART);
      host_.DeliverHistoryReply(request.key, ReplyHeader(addon::PT_CHART_DATA, 1),
                                Middle(request.acodes.at(0), 1, 33000), Int32s({request.key, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
  }

  AddonHost host_{"C:\\addon\\data\\"};
};

TEST_F(AddonHostTest, TheMasterDownloadFeedsBasekitsLookupsAndTheMasterFiles) {
  LoadMaster();
  // The look-up reads the master tables owned by the host, so it finds this code only because the
  // download filled them; a code that wasn't in it gives -1.
  EXPECT_EQ(host_.CodeToACode("000660"), 10000660);
  EXPECT_EQ(host_.CodeToACode("999999"), -1);
  EXPECT_EQ(winport::FileSize("C:\\addon\\data\\JMaster.Dat").value_or(0), 66u);
  EXPECT_EQ(winport::FileSize("C:\\addon\\data\\SMaster.Dat").value_or(0), 224u);
}

TEST_F(AddonHostTest, AScreenFollowingACodeGetsItsUpdatesAndTheServerIsToldOnce) {
  ChartScreen* first = host_.OpenChart();
  ChartScreen* second = host_.OpenChart();
  host_.FollowRealtime(first, 10005930);
  host_.FollowRealtime(second, 10000660);
  EXPECT_EQ(host_.Registered(), (std::map<std::int32_t, std::uint8_t>{{10000660, 1}, {10005930, 1}}));
  // The third number of the packet is the acode, so only the screen following 10005930 counts an
  // update.
  host_.DeliverRealtime(quotehub::RT_KIND_STOCK, Int32s({0, 0, 10005930, 70000}));
  EXPECT_EQ(first->real_updates, 1);
  EXPECT_EQ(second->real_updates, 0);
  host_.CloseChart(first);
  // Closing the only follower of 10005930 clears its flag, 1 & ~1 = 0, and the host erases the
  // entry; the other screen's code stays.
  EXPECT_EQ(host_.Registered(), (std::map<std::int32_t, std::uint8_t>{{10000660, 1}}));
}

TEST_F(AddonHostTest, HistoryRequestsAreSentWithBasekitsRecordsAndRepliesReachTheirScreens) {
  LoadMaster();
  ChartScreen* first = host_.OpenChart();
  ChartScreen* second = host_.OpenChart();
  host_.AskHistory(first, host_.CodeToACode("005930"), 1);
  host_.AskHistory(second, host_.CodeToACode("000660"), 2);
  const auto outbox = host_.TakeOutbox();
  // Both requests go out without the second waiting for an answer to the first.
  ASSERT_EQ(outbox.size(), 2u);
  EXPECT_EQ(outbox[1].acodes, std::vector<std::int32_t>{10000660});
  // AskHistory starts from a zeroed header, so this byte shows that the header was filled in on
  // its way to the outbox.
  EXPECT_EQ(outbox[0].header[37], 0xFF);
  // Answered in the opposite order.
  for (auto it = outbox.rbegin(); it != outbox.rend(); ++it) {
    // Each record carries its request's key as its first number, so the screen that receives it
    // can be checked against the request it made.
    host_.DeliverHistoryReply(it->key, ReplyHeader(addon::PT_CHART_DATA, 1), Middle(it->acodes[0], 1, 33000),
                              Int32s({it->key, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
  ASSERT_EQ(first->replies.size(), 1u);
  ASSERT_EQ(second->replies.size(), 1u);
  // The first screen's answer was delivered last and still reached it, so replies are matched by
  // key and not by order of arrival.
  EXPECT_EQ(winport::little_endian::Load32(first->replies[0].at(0).at(0), 0), static_cast<std::uint32_t>(outbox[0].key));
}

// Three requests are out when the first reply closes its screen. The second reply then belongs to
// a screen that no longer exists and has to be dropped, while the third still reaches the other
// screen. The pointer to the closed screen isn't used again.
TEST_F(AddonHostTest, AScreenClosingInsideItsReplyLeavesTheOthersServed) {
  ChartScreen* closing = host_.OpenChart();
  ChartScreen* staying = host_.OpenChart();
  closing->close_on_reply = true;
  host_.FollowRealtime(closing, 10005930);
  host_.AskHistory(closing, 10005930, 0);
  host_.AskHistory(closing, 10005930, 0);
  host_.AskHistory(staying, 10005930, 0);
  AnswerCharts();
  EXPECT_EQ(host_.OpenCharts(), 1);
  EXPECT_EQ(staying->replies.size(), 1u);
  // The closed screen was the only one following the code in real time, so no registration
  // remains.
  EXPECT_TRUE(host_.Registered().empty());
  // Requests of the closed screen must not linger in the manager either, whether queued or sent.
  EXPECT_EQ(host_.history().QueueCount() + host_.history().SentCount(), 0);
}

// The package is loaded by file name and the form by class name, with no master or login needed;
// FormClose has to recognise the pointer that FormLoad returned.
TEST_F(AddonHostTest, TheFormLoaderCreatesAFormFromATestPackage) {
  addon::TPloverBaseEx* form = host_.forms().FormLoad("quotehub_test_forms.dll", "TTestChartForm");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(host_.forms().LoadedCount(), 1);
  EXPECT_TRUE(host_.forms().FormClose(form));
}

}  // namespace
}  // namespace addon_host
