// Subscriptions and the requests they send to the communication window.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "feed_fixture.h"
#include "pulo/pulo.h"
#include "subscription_table.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace pulo {
namespace {

using Requests = std::vector<std::string>;

// The second argument of SplitCodeList, 1, is the ID in force until a bar changes it. In
// "a|7,b,c|9,d" the code a takes 7, b inherits it, c takes 9 and d inherits that. An empty code
// between commas is kept, but the end of the list after a trailing comma gives none.
TEST(CodeListTest, SplitsAtCommasAndCarriesTheIdAfterABar) {
  struct Case {
    const char* name;
    const char* list;
    std::vector<std::pair<std::string, int>> codes;
  } cases[] = {
      {"one code", "005930", {{"005930", 1}}},
      {"a bar sets the ID for the later codes", "005930|7,000660", {{"005930", 7}, {"000660", 7}}},
      {"a later bar changes it again", "a|7,b,c|9,d", {{"a", 7}, {"b", 7}, {"c", 9}, {"d", 9}}},
      {"a trailing comma adds no code", "005930,000660,", {{"005930", 1}, {"000660", 1}}},
      {"two commas in a row give an empty code", "005930,,000660", {{"005930", 1}, {"", 1}, {"000660", 1}}},
      {"blanks are kept", "005930, 000660", {{"005930", 1}, {" 000660", 1}}},
      {"a leading comma gives an empty code", ",005930", {{"", 1}, {"005930", 1}}},
      {"an empty list", "", {}},
      {"digits that overflow saturate", "a|99999999999", {{"a", 2147483647}}},
      {"a negative ID", "a|-3", {{"a", -3}}},
      {"no digits read as 0", "a|x", {{"a", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, int>> got;
    for (const ListedCode& listed : SplitCodeList(c.list, 1)) got.emplace_back(std::string(listed.code), listed.id);
    EXPECT_EQ(got, c.codes);
  }
}

// A code that starts with a blank is cut to nothing, which leaves the packet name as the whole
// key. In a request a short packet name is padded to three characters, so S1 gets a blank, and the
// count has three digits. A longer name such as LONG is not cut and pushes the count along.
TEST(CodeListTest, KeysAreTheCodeCutAtItsFirstBlankAndThePacket) {
  EXPECT_EQ(SubscriptionKey("005930", "S01"), "005930S01");
  EXPECT_EQ(SubscriptionKey("005930 KOSPI", "S01"), "005930S01");
  EXPECT_EQ(SubscriptionKey(" 005930", "S01"), "S01");
  EXPECT_EQ(FormatCodeRequest('A', "S01", 2, "005930000660"), "AS01002005930000660");
  EXPECT_EQ(FormatCodeRequest('D', "S1", 1, "x"), "DS1 001x");
  EXPECT_EQ(FormatCodeRequest('A', "LONG", 12, ""), "ALONG012");
}

class SubscriptionTest : public testing::FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    StartFeed();
  }

  // Plain numbers with no window created for them: here a handle serves to tell subscribers apart
  // and to appear in the trace.
  static constexpr winport::HWND kWindowA = 0x101;
  static constexpr winport::HWND kWindowB = 0x102;
};

// The packet's key length fixes the width of a code in a request: 6 for S01, 8 for K08. Shorter
// codes are padded with blanks; longer ones are subscribed but left out of the request. In
// "005930, 000660" the second code has seven characters with its blank, so the count is 001, while
// its record gets the key S01, since the cut falls at the leading blank.
TEST_F(SubscriptionTest, CodeListsBecomeAddRequests) {
  struct Case {
    const char* name;
    const char* packet;
    const char* list;
    Requests requests;
    std::set<std::string> keys;
  } cases[] = {
      {"two codes", "S01", "005930,000660", {"AS01002005930000660"}, {"005930S01", "000660S01"}},
      {"a trailing comma", "S01", "005930,000660,", {"AS01002005930000660"}, {"005930S01", "000660S01"}},
      {"an empty code between commas", "S01", "005930,,000660", {"AS01003005930      000660"},
       {"005930S01", "S01", "000660S01"}},
      {"a blank after a comma: subscribed, too long to request", "S01", "005930, 000660", {"AS01001005930"},
       {"005930S01", "S01"}},
      {"a code longer than the key: subscribed, no request", "S01", "005930 X", {}, {"005930S01"}},
      {"an empty list does nothing", "S01", "", {}, {}},
      {"codes padded to a longer key", "K08", "005930,0059301234", {"AK08001005930  "},
       {"005930K08", "0059301234K08"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new application per row keeps the table size to that row's records. The communication
    // window is shared, so its requests are cleared instead.
    RealtimeApp app;
    app.SetConfigDirectory("C:\\feed");
    app.Create();
    app.SetSocketHandle(comm_.hwnd());
    comm_.requests.clear();
    app.Advise(kWindowA, 1, c.packet, "PRICE", c.list);
    EXPECT_EQ(comm_.requests, c.requests);
    std::set<std::string> keys;
    for (const std::string& key : c.keys) {
      if (app.table()->Find(key) != nullptr) keys.insert(key);
    }
    EXPECT_EQ(keys, c.keys);
    // The loop looks up the expected keys only, so this size check is what catches an unexpected
    // extra record.
    EXPECT_EQ(app.table()->size(), c.keys.size());
  }
  EXPECT_TRUE(comm_.requests_well_formed);
}

// A request takes codes until their bytes, without the header, reach 4000 or their number reaches
// 999. With 6 bytes a code, 666 codes make 3996, so one more goes in and the first request holds
// 667 codes in 4002 bytes. With 4 bytes a code, 999 codes make 3996 and the count stops it.
TEST_F(SubscriptionTest, LongListsAreSplitAtFourThousandBytesOr999Codes) {
  struct Case {
    const char* name;
    const char* packet;
    int width;
    std::vector<int> counts;
  } cases[] = {
      {"key length 6: the bytes run out first", "S01", 6, {667, 333}},
      {"key length 4: the count runs out first", "T04", 4, {999, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    comm_.requests.clear();
    std::string list;
    for (int i = 0; i < 1000; ++i) list += (i ? "," : "") + winport::ZeroFill(i, static_cast<std::size_t>(c.width));
    // Both rows use the same application. Their packets differ, so the codes are new in each row
    // and are requested.
    app_.Advise(kWindowA, 1, c.packet, "PRICE", list);
    ASSERT_EQ(comm_.requests.size(), c.counts.size());
    int first_code = 0;
    for (std::size_t r = 0; r < c.counts.size(); ++r) {
      const std::string& request = comm_.requests[r];
      EXPECT_EQ(request.substr(0, 7), "A" + std::string(c.packet) + winport::ZeroFill(c.counts[r], 3));
      // The 7 is the header: one letter, three characters of packet name and three digits of
      // count.
      EXPECT_EQ(request.size(), 7u + static_cast<std::size_t>(c.counts[r] * c.width));
      EXPECT_EQ(request.substr(7, static_cast<std::size_t>(c.width)),
                winport::ZeroFill(first_code, static_cast<std::size_t>(c.width)));
      // The next request has to go on where this one stopped, at code 000667 in the first row.
      first_code += c.counts[r];
    }
  }
}

TEST_F(SubscriptionTest, OnlyTheFirstSubscriberAddsAndOnlyTheLastToLeaveDeletes) {
  app_.Advise(kWindowA, 1, "S01", "PRICE", "005930");
  app_.Advise(kWindowA, 1, "S01", "VOLUME", "005930");
  app_.Advise(kWindowB, 2, "S01", "*", "005930");
  EXPECT_EQ(comm_.requests, Requests{"AS01001005930"});
  // Two components from three subscriptions: PRICE and VOLUME of window A are fields of one
  // component.
  EXPECT_EQ(app_.table()->Find("005930S01")->component_count, 2);

  app_.Unadvise(kWindowA, 1, "S01", "PRICE", "005930");
  app_.Unadvise(kWindowB, 2, "S01", "*", "005930");
  EXPECT_EQ(comm_.requests, Requests{"AS01001005930"}) << "window A still holds VOLUME";
  app_.Unadvise(kWindowA, 1, "S01", "VOLUME", "005930");
  EXPECT_EQ(comm_.requests, (Requests{"AS01001005930", "DS01001005930"}));
  // The pointer is read again after the next Advise, which works because the emptied record is
  // kept and filled anew instead of being replaced.
  const AdviseRecord* record = app_.table()->Find("005930S01");
  ASSERT_NE(record, nullptr) << "a record stays in the table after its last subscriber";
  EXPECT_EQ(record->component_count, 0);
  EXPECT_EQ(record->packet_def, nullptr);

  app_.Advise(kWindowB, 3, "S01", "PRICE", "005930");
  EXPECT_EQ(comm_.requests.back(), "AS01001005930") << "a new first subscriber adds the code again";
  EXPECT_EQ(record->components.size(), 2u) << "the freed entry is reused";
}

TEST_F(SubscriptionTest, ADeleteRequestListsEveryCodeThatLostItsLastSubscriber) {
  app_.Advise(kWindowA, 1, "S01", "PRICE", "005930,000660,035420");
  // Window B keeps 000660 alive, so the later cancellation counts 002 and puts the two other codes
  // into one request.
  app_.Advise(kWindowB, 1, "S01", "PRICE", "000660");
  comm_.requests.clear();
  app_.Unadvise(kWindowA, 1, "S01", "PRICE", "005930,000660,035420");
  EXPECT_EQ(comm_.requests, Requests{"DS01002005930035420"});
}

TEST_F(SubscriptionTest, WithoutACommunicationWindowRequestsAreDroppedButTheTableIsKept) {
  RealtimeApp app;
  app.SetConfigDirectory("C:\\feed");
  app.Create();
  app.Advise(kWindowA, 1, "S01", "PRICE", "005930,000660");
  app.Advise(kWindowA, 1, "K08", "CODE", "005930");
  EXPECT_EQ(app.table()->size(), 3u);
  EXPECT_TRUE(comm_.requests.empty());

  app.SetSocketHandle(comm_.hwnd());
  // The emptied record 000660S01 stays in the table, and SendCode has to pass over it. Requests
  // are cleared after this call so that only those of SendCode are compared.
  app.Unadvise(kWindowA, 1, "S01", "PRICE", "000660");
  comm_.requests.clear();
  app.SendCode();
  EXPECT_EQ(comm_.requests, (Requests{"AK08001005930  ", "AS01001005930"}))
      << "one request per record with subscribers";
}

TEST_F(SubscriptionTest, TheRefreshTimerSendsEveryKeyOnce) {
  app_.Advise(kWindowA, 1, "S01", "PRICE", "005930,000660");
  app_.Advise(kWindowA, 1, "K08", "CODE", "005930");
  app_.Unadvise(kWindowA, 1, "S01", "PRICE", "000660");
  comm_.requests.clear();

  winport::SetTimer(hidden_, RT_REFRESH_TIMER, 1000);
  clock_->Advance(999);
  winport::PumpPending();
  EXPECT_TRUE(comm_.requests.empty());
  clock_->Advance(1);
  winport::PumpPending();
  // An entry is the packet, the code padded to the key length, and a comma. The order is that of
  // the keys: 000660S01, 005930K08, 005930S01.
  EXPECT_EQ(comm_.requests, Requests{"FS01000660,K08005930  ,S01005930,"})
      << "records without subscribers are listed too";
  clock_->Advance(5000);
  winport::PumpPending();
  EXPECT_EQ(comm_.requests.size(), 1u) << "the timer is killed when it fires";
}

TEST_F(SubscriptionTest, AnyOtherTimerIsKilledAndSendsNothing) {
  app_.Advise(kWindowA, 1, "S01", "PRICE", "005930");
  comm_.requests.clear();
  winport::SetTimer(hidden_, 7, 100);
  clock_->Advance(100);
  winport::PumpPending();
  EXPECT_TRUE(comm_.requests.empty());
  EXPECT_EQ(winport::KillTimer(hidden_, 7), winport::FALSE) << "timer 7 is gone already";
}

TEST_F(SubscriptionTest, TheRefreshListHasNoLimit) {
  std::string list;
  for (int i = 0; i < 1000; ++i) list += (i ? "," : "") + winport::ZeroFill(i, 6);
  app_.Advise(kWindowA, 1, "S01", "PRICE", list);
  comm_.requests.clear();
  app_.table()->RefreshRequest();
  ASSERT_EQ(comm_.requests.size(), 1u);
  // The letter F plus 1000 entries of ten bytes, three for the packet, six for the code and one
  // for the comma: 10001 bytes in one request, well past the limits that split an add request.
  EXPECT_EQ(comm_.requests[0].size(), 1u + 1000u * 10u);
  EXPECT_EQ(comm_.requests[0].substr(0, 21), "FS01000000,S01000001,");
  EXPECT_EQ(comm_.requests[0].substr(comm_.requests[0].size() - 10), "S01000999,");
  EXPECT_TRUE(comm_.requests_well_formed);
}

class SubscriptionTraceTest : public SubscriptionTest {
 protected:
  // SubscriptionTest::SetUp is left out because it would start the feed before the trace settings
  // are written, and the flags are read at creation.
  void SetUp() override {
    FeedTest::SetUp();
    TurnTracesOn("12", "#");
    StartFeed();
  }

  // The titles of the trace file's records, in order.  A record opens with
  // "[hh:mm:ss:mmm  " at the file's start or after a line end.
  std::vector<std::string> Titles() {
    const std::string file = TraceFile();
    std::vector<std::size_t> starts;
    if (!file.empty() && file[0] == '[') starts.push_back(0);
    // A bracket opens a record only after a line end, so the second line of a longer text is not
    // taken for one. Adding 2 steps over the line end to the bracket.
    for (std::size_t at = file.find("\r\n["); at != std::string::npos; at = file.find("\r\n[", at + 1)) {
      starts.push_back(at + 2);
    }
    std::vector<std::string> titles;
    for (const std::size_t start : starts) {
      // The opening takes 15 characters: the bracket, twelve for the time and two blanks.
      const std::size_t title = start + 15;
      // The title ends at a bracket followed by a tab, because some titles contain a bracket pair
      // of their own.
      titles.push_back(winport::utf8(file.substr(title, file.find("]\t", title) - title)));
    }
    return titles;
  }
};

TEST_F(SubscriptionTraceTest, TheSameFieldAndIdTwiceIsOneSubscriptionAndOneTrace) {
  ASSERT_EQ(app_.trace_flags().registration, 1);
  app_.Advise(kWindowA, 1, "S01", "PRICE", "005930");
  app_.Advise(kWindowA, 1, "S01", "PRICE", "005930");
  app_.Advise(kWindowA, 2, "S01", "PRICE", "005930");
  // The first call is traced as a registration and a request, the second as a registration and a
  // duplicate error, the third as a registration alone, since the window already holds this code.
  EXPECT_EQ(app_.table()->Find("005930S01")->components[0]->field_count, 2) << "another ID is another field";
  EXPECT_EQ(Titles(), (std::vector<std::string>{"리얼 등록", "등록", "리얼 등록", "존재하는 리얼 재등록 에러(마지막)",
                                                 "리얼 등록"}));
  const std::string file = winport::utf8(TraceFile());
  EXPECT_NE(file.find("]\t컴포넌트 헨들: 0x00000101, 아이디: 1, 패킷 이름: S01, 필드 이름: PRICE, 코드 이름: 005930\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("]\tPacketName: S01\tCount: 1\tCodeList: 005930\tReal: AS01001005930\r\n"), std::string::npos);
}

TEST_F(SubscriptionTraceTest, CancellationsThatFindNothingAreTraced) {
  app_.Advise(kWindowA, 1, "S01", "PRICE", "005930,000660");
  // This leaves the record 000660S01 in the table without subscribers, which the last two rows
  // need.
  app_.Unadvise(kWindowA, 1, "S01", "PRICE", "000660");
  std::filesystem::remove(root() / "C/Logs/RTFLOG20260105.log");
  // The suffix "(마지막)" means "last" and marks an error met at the last code of the list. For a
  // record without subscribers the place matters: earlier in the list it gives one trace and the
  // next code follows, while at the end two more errors come after it.
  struct Case {
    const char* name;
    winport::HWND window;
    const char* field;
    const char* list;
    std::vector<std::string> titles;
  } cases[] = {
      {"no record", kWindowA, "PRICE", "999999", {"리얼 삭제", "CMap 삭제 에러(마지막)"}},
      {"no record, not the last code", kWindowA, "PRICE", "999999,005930|5",
       {"리얼 삭제", "CMap 삭제 에러", "[삭제]컴포넌트 필드 없음", "컴포넌트 메니저 삭제 에러(마지막)"}},
      {"another window", kWindowB, "PRICE", "005930",
       {"리얼 삭제", "[삭제]컴포넌트 헨들 없음 에러", "컴포넌트 메니저 삭제 에러(마지막)"}},
      {"a record without subscribers, not last", kWindowA, "PRICE", "000660,005930|9",
       {"리얼 삭제", "무효화된 컴포넌트 메니저 에러", "[삭제]컴포넌트 필드 없음",
        "컴포넌트 메니저 삭제 에러(마지막)"}},
      {"a record without subscribers, last", kWindowA, "PRICE", "000660",
       {"리얼 삭제", "무효화된 컴포넌트 메니저 에러(마지막)", "[삭제]컴포넌트 헨들 없음 에러",
        "컴포넌트 메니저 삭제 에러(마지막)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root() / "C/Logs/RTFLOG20260105.log");
    comm_.requests.clear();
    app_.Unadvise(c.window, 1, "S01", c.field, c.list);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_TRUE(comm_.requests.empty());
  }
  // The failed cancellations, including those with another ID or another window, leave the one
  // real subscriber in place.
  EXPECT_EQ(app_.table()->Find("005930S01")->component_count, 1);
  const std::string file = winport::utf8(TraceFile());
  EXPECT_NE(file.find("]\t메니저 포인터: 0x"), std::string::npos);
}

TEST_F(SubscriptionTraceTest, AMissingKeyIsNamedInItsTrace) {
  app_.Unadvise(kWindowA, 1, "S01", "PRICE", "999999");
  const std::string file = winport::utf8(TraceFile());
  EXPECT_NE(file.find("]\t키: 999999S01\r\n컴포넌트 헨들: 0x00000101"), std::string::npos);
}

}  // namespace
}  // namespace pulo
