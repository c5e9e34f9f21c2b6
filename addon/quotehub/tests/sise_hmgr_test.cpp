/*
 * Drives SiseHMgr through its whole request cycle with recording screens in place of the host.
 * RequestData announces the codes to the owner and asks the main screen for a key; SiseRequest
 * sends the request under that key, and SiseUpdate decodes the reply and hands it to the calling
 * screen. Several handlers call back into the manager in the middle of a step, to show that
 * requests and screens may vanish there. The master tests follow the same cycle but end in tables
 * and files in the owner's data folder.
 */
#include "hmgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "addon/testing/master_tables.h"
#include "master_files.h"
#include "screen_bus.h"
#include "winport/os/file.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace quotehub {
namespace {

using testing::BusMessage;
using testing::Int32s;
using testing::MiddleHeaderBytes;
using testing::RecordingScreen;
using testing::ReplyHeader;

// A zeroed body with just the code stored, in little-endian order as the request format has it.
addon::_candle_request_body_data Body(std::int32_t acode) {
  addon::_candle_request_body_data body{};
  winport::little_endian::Store32(body, addon::kBodyAcodeOffset, static_cast<std::uint32_t>(acode));
  return body;
}

// One stock record of type 33000 per value: f1 = value, the rest 0.
std::string FullStockRecords(std::initializer_list<std::int32_t> f1s) {
  std::string records;
  for (const std::int32_t f1 : f1s) records += Int32s({f1, 0, 0, 0, 0, 0, 0, 0, 0});
  return records;
}

// Plays the host. The main screen hands out keys from next_keys_ and notes what is sent, and the
// two calling screens collect replies. A test fills next_keys_ before the call that asks for a
// key; changing it later does not affect a key already granted.
class SiseHMgrTest : public winport::testing::TempSandboxTest {
 protected:
  SiseHMgrTest() {
    main_.on_message = [this](const BusMessage& m) -> std::int32_t {
      // 0 means that no key is free, and the request then stays queued.
      if (m.code == addon::BUS_HISTORY_GET_KEY) return next_keys_.empty() ? 0 : TakeKey();
      if (m.code == addon::BUS_SEND_CHART) {
        // The header is copied out as 40 bytes and the body list reduced to its count, since the
        // pointers are good only during the call.
        sent_headers_.emplace_back(static_cast<unsigned char*>(m.p6), static_cast<unsigned char*>(m.p6) + 40);
        sent_bodies_.push_back(static_cast<CandleBodyList*>(m.p7)->Count());
      }
      return 0;
    };
    // Screens copy the result lists they are handed.
    for (RecordingScreen* screen : {&a_, &b_}) {
      screen->on_message = [this, screen](const BusMessage& m) {
        if (m.code == addon::BUS_CHART_REPLY) replies_.push_back({screen, *static_cast<ChartResultList*>(m.p6)});
        return 0;
      };
    }
  }
  std::int32_t TakeKey() {
    // Needs a non-empty list; the main screen's handler checks that before it calls.
    const std::int32_t key = next_keys_.front();
    next_keys_.erase(next_keys_.begin());
    return key;
  }
  void Request(RecordingScreen* caller, std::int32_t caller_value, std::initializer_list<std::int32_t> acodes) {
    // The list and the header are locals that end with this call, while sending happens later in
    // SiseRequest. The body count seen there shows that the manager kept its own copy.
    CandleBodyList bodies;
    for (const std::int32_t acode : acodes) bodies.Add(Body(acode));
    addon::_header_packet header{};
    // A recognizable first byte, looked for again in the header that is sent.
    header[0] = 0xB9;
    mgr_.RequestData(caller, caller_value, header, &bodies);
  }
  int ChartReply(std::int32_t key, const std::string& middles, std::int32_t count, const std::string& data) {
    return mgr_.SiseUpdate(key, ReplyHeader(addon::PT_CHART_DATA, count), middles, data);
  }
  int OneStockReply(std::int32_t key, std::int32_t f1) {
    return ChartReply(key, MiddleHeaderBytes(10005930, 0, 0, 1, 33000), 1, FullStockRecords({f1}));
  }

  struct Reply {
    RecordingScreen* screen;
    ChartResultList results;
  };
  // The manager holds pointers to the owner, the main screen and the tables. It is declared last
  // so that it is built after them and destroyed before them.
  RecordingScreen owner_{"C:\\addon\\data\\"}, main_, a_, b_;
  addon::testing::MasterTables tables_;
  std::vector<std::int32_t> next_keys_;
  std::vector<std::vector<unsigned char>> sent_headers_;
  std::vector<int> sent_bodies_;
  std::vector<Reply> replies_;
  SiseHMgr mgr_{&owner_, &main_, nullptr, tables_.master()};
};

TEST_F(SiseHMgrTest, ARequestIsAnnouncedKeyedSentAndItsReplyRoutedToItsScreen) {
  next_keys_ = {7};
  Request(&a_, 55, {10005930, 10000660});
  // One announcement per body, in the order of the bodies, and to the owner, not to the main
  // screen.
  EXPECT_EQ(owner_.Of(addon::BUS_REQUEST_ACODE).size(), 2u);
  EXPECT_EQ(owner_.Of(addon::BUS_REQUEST_ACODE)[1].p4, 10000660);
  ASSERT_EQ(main_.Of(addon::BUS_HISTORY_KEY).size(), 1u);
  EXPECT_EQ(main_.Of(addon::BUS_HISTORY_KEY)[0].p5, 7);

  EXPECT_EQ(mgr_.SiseRequest(7), 1);
  // The key has already been sent, so a second call finds nothing to send and the header is not
  // sent twice.
  EXPECT_EQ(mgr_.SiseRequest(7), 0);
  ASSERT_EQ(sent_headers_.size(), 1u);
  EXPECT_EQ(sent_headers_[0][0], 0xB9);
  EXPECT_EQ(sent_bodies_[0], 2);
  // The caller can still be found by key after sending, which is what routes the reply.
  EXPECT_EQ(mgr_.FindCaller(7), &a_);

  EXPECT_EQ(OneStockReply(7, 1234), 1);
  ASSERT_EQ(replies_.size(), 1u);
  // The value given to RequestData comes back unchanged with the reply, so a screen can tell its
  // requests apart.
  EXPECT_EQ(a_.Of(addon::BUS_CHART_REPLY)[0].p4, 55);
  ASSERT_EQ(replies_[0].results.size(), 1u);
  const std::string record = FullStockRecords({1234});
  EXPECT_EQ(replies_[0].results[0][0], ChartRecord(record.begin(), record.end()));
  EXPECT_EQ(mgr_.SentCount(), 0);
}

TEST_F(SiseHMgrTest, RepliesGoToTheScreenOfTheirKey) {
  next_keys_ = {1, 2};
  Request(&a_, 0, {10005930});
  Request(&b_, 0, {10005930});
  // Sent and answered in the opposite order to the requests, so delivery by queue position would
  // reach the wrong screen.
  mgr_.SiseRequest(2);
  mgr_.SiseRequest(1);
  OneStockReply(2, 22);
  OneStockReply(1, 11);
  ASSERT_EQ(replies_.size(), 2u);
  EXPECT_EQ(replies_[0].screen, &b_);
  EXPECT_EQ(replies_[1].screen, &a_);
}

TEST_F(SiseHMgrTest, ARequestWithoutBodiesQueuesNothing) {
  CandleBodyList none;
  // An empty list and a null list are treated alike: no key is asked for, so none is used up.
  mgr_.RequestData(&a_, 0, addon::_header_packet{}, &none);
  mgr_.RequestData(&a_, 0, addon::_header_packet{}, nullptr);
  EXPECT_TRUE(main_.messages.empty());
  EXPECT_EQ(mgr_.QueueCount(), 0);
}

TEST_F(SiseHMgrTest, ARequestWithoutAKeyWaitsForTheNextReplyWhileALaterOneMayGoFirst) {
  Request(&a_, 0, {10005930});  // no key free
  next_keys_ = {4};
  Request(&b_, 0, {10005930});
  EXPECT_EQ(main_.Of(addon::BUS_HISTORY_KEY).back().p5, 4);
  mgr_.SiseRequest(4);
  // The reply to key 4 makes the manager ask for a key again. The first request, passed over until
  // now, receives 5.
  next_keys_ = {5};
  OneStockReply(4, 1);
  EXPECT_EQ(main_.Of(addon::BUS_HISTORY_KEY).back().p5, 5);
  EXPECT_EQ(mgr_.SiseRequest(5), 1);
  EXPECT_EQ(mgr_.FindCaller(5), &a_);
}

TEST_F(SiseHMgrTest, AScreenDeletingItselfInsideItsReplyIsFreedOnce) {
  auto screen = std::make_unique<RecordingScreen>();
  screen->on_message = [&](const BusMessage& m) {
    if (m.code == addon::BUS_CHART_REPLY) {
      // The host closes the screen: its requests go, then the screen.
      mgr_.SiseDelete(screen.get());
      mgr_.SiseDeleteReqInfo(9);
      screen.reset();
    }
    return 0;
  };
  // The second request holds key 10 and is not sent; it too must be gone at the end.
  next_keys_ = {9, 10};
  Request(screen.get(), 0, {10005930});
  Request(screen.get(), 0, {10005930});
  mgr_.SiseRequest(9);
  EXPECT_EQ(OneStockReply(9, 1), 1);
  EXPECT_EQ(screen, nullptr);
  EXPECT_EQ(mgr_.QueueCount(), 0);
  EXPECT_EQ(mgr_.SentCount(), 0);
}

TEST_F(SiseHMgrTest, ARequestDroppedWhileItIsBeingSentIsFreedOnce) {
  next_keys_ = {6};
  Request(&a_, 0, {10005930, 10000660});
  main_.on_message = [this](const BusMessage& m) {
    if (m.code == addon::BUS_SEND_CHART) {
      // The host gives up on the key and the screen while sending; the
      // copies it was handed stay valid until it returns.
      mgr_.SiseDeleteReqInfo(m.p5);
      mgr_.SiseDelete(&a_);
      // Read after both drops: the list still has its two bodies, so it does not depend on the
      // request that was just removed.
      sent_bodies_.push_back(static_cast<CandleBodyList*>(m.p7)->Count());
    }
    return 0;
  };
  // The send counts as done even though the request vanished during it.
  EXPECT_EQ(mgr_.SiseRequest(6), 1);
  EXPECT_EQ(sent_bodies_, std::vector<int>{2});
  EXPECT_EQ(mgr_.QueueCount() + mgr_.SentCount(), 0);
}

TEST_F(SiseHMgrTest, ARequestDroppedWhileItsKeyIsAskedIsNotTouched) {
  // Replaces the fixture's handler. The screen's requests are dropped while the key is being asked
  // for, and key 3 is then returned for a request that no longer exists.
  main_.on_message = [this](const BusMessage& m) {
    if (m.code == addon::BUS_HISTORY_GET_KEY) mgr_.SiseDelete(&a_);
    return m.code == addon::BUS_HISTORY_GET_KEY ? 3 : 0;
  };
  Request(&a_, 0, {10005930});
  EXPECT_EQ(mgr_.QueueCount(), 0);
  // Key 3 is not announced, because the request has to be looked up again after the question.
  EXPECT_TRUE(main_.Of(addon::BUS_HISTORY_KEY).empty());
}

TEST_F(SiseHMgrTest, AReplyForAnUnknownKeyOrOfAnUnknownTypeReachesNoScreen) {
  next_keys_ = {1};
  Request(&a_, 0, {10005930});
  mgr_.SiseRequest(1);
  // A well-formed reply for an unknown key still returns 1, whereas an unknown type or a header
  // too short to read returns 0. None of them releases the request that waits under key 1.
  EXPECT_EQ(OneStockReply(2, 1), 1);
  EXPECT_EQ(mgr_.SiseUpdate(1, ReplyHeader(5003, 0), "", ""), 0);
  EXPECT_EQ(mgr_.SiseUpdate(1, "short", "", ""), 0);
  EXPECT_TRUE(replies_.empty());
  EXPECT_EQ(mgr_.SentCount(), 1);
}

TEST_F(SiseHMgrTest, AChartReplyWithAnEmptyBlockGivesAnEmptyList) {
  next_keys_ = {1};
  Request(&a_, 0, {10005930});
  mgr_.SiseRequest(1);
  // The middle block has no records and takes no bytes, so the third starts at 36, right behind
  // the first. A full record of code 30001001 is also 36 bytes long, so the stock helper can
  // supply its data.
  const std::string middles = MiddleHeaderBytes(10005930, 0, 0, 1, 33000) + MiddleHeaderBytes(10000660, 0, 0, 0, 33000) +
                              MiddleHeaderBytes(30001001, 0, 0, 1, 33000);
  EXPECT_EQ(ChartReply(1, middles, 3, FullStockRecords({1, 2})), 1);
  ASSERT_EQ(replies_.size(), 1u);
  const ChartResultList& results = replies_[0].results;
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].size(), 1u);
  EXPECT_TRUE(results[1].empty());
  EXPECT_EQ(results[2].size(), 1u);
}

TEST_F(SiseHMgrTest, AnUnreadableChartReplyIsAFailureAndReleasesItsRequest) {
  struct Case {
    const char* what;
    std::string middles;
    std::int32_t count;
    std::string data;
  };
  // The first case claims two records, 72 bytes, and brings 36. The third claims two headers in
  // the space of one. In the last, the first block has no known size, so the start of the second
  // cannot be determined and the good block is lost with it.
  const Case cases[] = {
      {"records past the data", MiddleHeaderBytes(10005930, 0, 0, 2, 33000), 1, FullStockRecords({1})},
      {"negative record count", MiddleHeaderBytes(10005930, 0, 0, -1, 33000), 1, ""},
      {"more middle headers than sent", MiddleHeaderBytes(10005930, 0, 0, 1, 33000), 2, FullStockRecords({1})},
      {"negative middle header count", "", -1, ""},
      {"kind without records", MiddleHeaderBytes(40000001, 0, 0, 1, 33000), 1, FullStockRecords({1})},
      {"blocks behind a failed one", MiddleHeaderBytes(60000001, 0, 0, 1, 33000) +
                                         MiddleHeaderBytes(10005930, 0, 0, 1, 33000), 2, FullStockRecords({1})},
  };
  // A fresh key per case, so that a request left over from one case could not be mistaken for the
  // next.
  std::int32_t key = 1;
  for (const Case& c : cases) {
    next_keys_ = {key};
    Request(&a_, 0, {10005930});
    mgr_.SiseRequest(key);
    EXPECT_EQ(ChartReply(key, c.middles, c.count, c.data), 0) << c.what;
    // The request is released although nothing was delivered; otherwise the screen's key would
    // stay occupied.
    EXPECT_EQ(mgr_.SentCount(), 0) << c.what;
    ++key;
  }
  EXPECT_TRUE(replies_.empty());
}

// Adds the master and modified price requests, which have no calling screen: their outcome shows
// in the tables, the files and the owner's status texts.
class SiseHMgrMasterTest : public SiseHMgrTest {
 protected:
  // Takes a master request to the point where its reply is awaited. It expects exactly one send
  // message on the main screen, so a test that calls it repeatedly must clear those messages in
  // between.
  std::int32_t GrantMaster() {
    next_keys_ = {21};
    EXPECT_TRUE(mgr_.RequestMaster());
    EXPECT_EQ(mgr_.SiseRequest(21), 1);
    EXPECT_EQ(main_.Of(addon::BUS_SEND_MASTER).size(), 1u);
    return 21;
  }
  void SetUp() override {
    SiseHMgrTest::SetUp();
    // The text is valid only during the call: the owner copies it.
    owner_.on_message = [this](const BusMessage& m) {
      if (m.code == addon::BUS_STATUS_TEXT) status_texts_ += static_cast<const char*>(m.p6);
      return 0;
    };
  }
  // The texts shown since the last call.
  std::string StatusTexts() { return std::exchange(status_texts_, {}); }
  std::string status_texts_;
  std::string ReadFile(std::string_view name) const {
    // An unreadable file reads as "missing", so a comparison with expected content fails instead
    // of stopping the test.
    return winport::ReadWholeFile(std::string(owner_.data_folder) + std::string(name)).value_or("missing");
  }
};

TEST_F(SiseHMgrMasterTest, AMasterReplyFillsTheTablesAndWritesTheMasterFiles) {
  const std::string stocks = addon::testing::MasterRecord(addon::kStockLayout, 10005930, "005930 ",
                                                          winport::cp949(u8"삼성전자")) +
                             addon::testing::MasterRecord(addon::kStockLayout, 10000660, "000660 ", "SK");
  const std::string index = addon::testing::MasterRecord(addon::kIndexLayout, 30001001, "0001", "KOSPI");
  const std::string middles = MiddleHeaderBytes(addon::MASTER_STOCK, 0, 0, 2, 0) +
                              MiddleHeaderBytes(addon::MASTER_INDEX, 0, 0, 1, 0);
  const std::int32_t key = GrantMaster();
  EXPECT_EQ(mgr_.SiseUpdate(key, ReplyHeader(addon::PT_MASTER_DATA, 2), middles, stocks + index), 1);
  // -1 means that no master request is open.
  EXPECT_EQ(mgr_.master_key(), -1);
  ASSERT_EQ(tables_.master()->stock.count, 2);
  EXPECT_EQ(tables_.master()->index.count, 1);
  // Two records of 112 bytes: the table holds them byte for byte as they arrived.
  EXPECT_EQ(std::string_view(reinterpret_cast<char*>(tables_.master()->stock.records), 224), stocks);

  const auto codes = ReadStockCodeFile(ReadFile("JMaster.Dat"));
  ASSERT_TRUE(codes);
  ASSERT_EQ(codes->size(), 2u);
  // The code keeps its trailing blank, since it fills the whole seven-byte field.
  EXPECT_EQ((*codes)[0].code, "005930 ");
  EXPECT_EQ((*codes)[0].name, winport::cp949(u8"삼성전자"));
  EXPECT_EQ(ReadStockMasterFile(ReadFile("SMaster.Dat")), (std::vector<std::string>{stocks.substr(0, 112),
                                                                                     stocks.substr(112)}));
}

TEST_F(SiseHMgrMasterTest, AnIndexOnlyMasterReplyRewritesTheStockFilesFromTheTableThere) {
  // The reply carries no stock block. The stock file is written from the record already in the
  // table, not from the reply.
  tables_.Add(addon::kStockLayout, 10005930, "005930 ", "OLD");
  const std::string index = addon::testing::MasterRecord(addon::kIndexLayout, 30001001, "0001", "KOSPI");
  EXPECT_EQ(mgr_.SiseUpdate(GrantMaster(), ReplyHeader(addon::PT_MASTER_DATA, 1),
                            MiddleHeaderBytes(addon::MASTER_INDEX, 0, 0, 1, 0), index),
            1);
  // Seven bytes of code followed by the three of the name.
  EXPECT_EQ(ReadFile("JMaster.Dat").substr(0, 10), "005930 OLD");
}

TEST_F(SiseHMgrMasterTest, AMasterReplyWithoutRecordsOrUnreadableSaysSoAndReleasesTheKey) {
  struct Case {
    std::string middles;
    std::int32_t count;
    std::string data;
  };
  // No header at all, a header with no records, and three stock records, 336 bytes, of which 112
  // arrive are among the replies refused here. Each shows the same text and frees the key for the
  // next request.
  const Case cases[] = {{"", 0, ""},
                        {MiddleHeaderBytes(addon::MASTER_STOCK, 0, 0, 0, 0), 1, ""},
                        {MiddleHeaderBytes(addon::MASTER_STOCK, 0, 0, 3, 0), 1, std::string(112, 'x')},
                        {MiddleHeaderBytes(addon::MASTER_FUTURES, 0, 0, 1, 0), 1, std::string(272, 'x')}};
  for (const Case& c : cases) {
    EXPECT_EQ(mgr_.SiseUpdate(GrantMaster(), ReplyHeader(addon::PT_MASTER_DATA, c.count), c.middles, c.data), 0);
    EXPECT_EQ(mgr_.master_key(), -1);
    EXPECT_EQ(StatusTexts(), winport::cp949(u8"Master정보를 받지 못했습니다."));
    // GrantMaster expects a single send message, so those of the previous round have to go.
    main_.messages.clear();
  }
  // The stock table stays empty and the file is not created, even for the reply that brought one
  // whole record of three.
  EXPECT_EQ(tables_.master()->stock.count, 0);
  EXPECT_FALSE(winport::IsFile(owner_.data_folder + "JMaster.Dat"));
}

TEST_F(SiseHMgrMasterTest, AMasterFileThatCannotBeReplacedRaisesAndLeavesTheOldFile) {
  // Written before the faulty file system is installed, so that there is an old file to protect.
  ASSERT_TRUE(winport::WriteFileAtomically(owner_.data_folder + "SMaster.Dat", "old", winport::FileMode::kShared).ok());
  auto faulty = std::make_shared<winport::testing::FaultyFileSystem>();
  // An atomic write replaces the target by a rename as its last step. Failing just that step
  // leaves the previous content in place.
  faulty->FailRenameOnto(winport::MapPath(owner_.data_folder + "SMaster.Dat"));
  winport::testing::ScopedFileSystem installed(faulty);
  const std::string stock = addon::testing::MasterRecord(addon::kStockLayout, 10005930, "005930 ", "A");
  EXPECT_THROW(mgr_.SiseUpdate(GrantMaster(), ReplyHeader(addon::PT_MASTER_DATA, 1),
                               MiddleHeaderBytes(addon::MASTER_STOCK, 0, 0, 1, 0), stock),
               winport::VclException);
  EXPECT_EQ(ReadFile("SMaster.Dat"), "old");
}

TEST_F(SiseHMgrMasterTest, AModifiedPriceReplyWritesOneLinePerRecordOfTheLastBlock) {
  next_keys_ = {31};
  ASSERT_TRUE(mgr_.RequestModify());
  EXPECT_EQ(mgr_.SiseRequest(31), 1);
  EXPECT_EQ(main_.Of(addon::BUS_SEND_MODIFY).size(), 1u);
  // Records are 20 bytes long, and the value at offset 16 is written second in the line.
  std::string first = Int32s({10005930, 20260105, 7, 8, 0});
  // Sets one byte to -3 and leaves the three behind it 0. Read as a 32-bit number this would be
  // 253; the expected -3 shows that a single signed byte is read.
  first[16] = static_cast<char>(-3);
  std::string second = Int32s({30001001, 20260106, 2, 3, 40});
  const std::string middles = MiddleHeaderBytes(0, 0, 0, 1, 0) + MiddleHeaderBytes(0, 0, 0, 1, 0);
  EXPECT_EQ(mgr_.SiseUpdate(31, ReplyHeader(addon::PT_MODIFY_DATA, 2), middles, first + second), 1);
  EXPECT_EQ(mgr_.modify_key(), -1);
  // The file holds the line of the second block alone, not that of the first.
  EXPECT_EQ(ReadFile("Modify.Dat"), "30001001|40|20260106|2|3|\r\n");
  // The key is already back at -1, yet a further reply is still processed and replaces the file.
  // The first 32 bytes of the headers are one whole header.
  EXPECT_EQ(mgr_.SiseUpdate(31, ReplyHeader(addon::PT_MODIFY_DATA, 1), middles.substr(0, 32), first), 1);
  EXPECT_EQ(ReadFile("Modify.Dat"), "10005930|-3|20260105|7|8|\r\n");
}

TEST_F(SiseHMgrMasterTest, AModifiedPriceFileThatCannotBeMadeIsReported) {
  auto faulty = std::make_shared<winport::testing::FaultyFileSystem>();
  faulty->MakeUnwritable(winport::MapPath(owner_.data_folder));
  winport::testing::ScopedFileSystem installed(faulty);
  // One record with exactly its 20 bytes, so the reply is readable and the failure can come only
  // from the file.
  EXPECT_EQ(mgr_.SiseUpdate(31, ReplyHeader(addon::PT_MODIFY_DATA, 1), MiddleHeaderBytes(0, 0, 0, 1, 0),
                            std::string(20, '\0')),
            0);
  EXPECT_EQ(StatusTexts(), winport::cp949(u8"수정주가정보 파일 생성 실패."));
  faulty->Clear();
  // With the fault cleared, the reply itself is at fault: it claims two records, 40 bytes, and
  // brings 20. The text shown differs accordingly.
  EXPECT_EQ(mgr_.SiseUpdate(31, ReplyHeader(addon::PT_MODIFY_DATA, 1), MiddleHeaderBytes(0, 0, 0, 2, 0),
                            std::string(20, '\0')),
            0);
  EXPECT_EQ(StatusTexts(), winport::cp949(u8"수정주가정보를 받지 못했습니다."));
}

}  // namespace
}  // namespace quotehub
