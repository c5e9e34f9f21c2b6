// Incoming records: the check, the delivery blocks and the hidden window's
// receive paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery_block.h"
#include "feed_fixture.h"
#include "pulo/pulo.h"
#include "winport/base/text.h"

namespace pulo {
namespace {

using namespace std::string_literals;
using testing::ComponentWindow;
using testing::MakeRecord;
using testing::QuoteData;

// Pins the byte layout the block's reader relies on: three 32-byte text slots at 0, 32 and 64, a
// 4-byte ID at 96, a 4-byte payload length at 100 and the payload from 104.
TEST(DeliveryBlockTest, FieldsSitAtTheirOffsets) {
  std::array<char, kDeliveryBlockSize> block;
  // The filler makes untouched bytes visible: each zero expected below must have been written by
  // the encoder, not left over from a clean buffer.
  block.fill('x');
  // The payload literal is split because "\0060000" would read as the octal escape \006 followed
  // by "0000". The explicit 9 keeps the leading zero bytes, which a plain C string would end at.
  EncodeDeliveryBlock("S01", "PRICE", "005930", -2, std::string("\0\0\0" "060000", 9), block);
  const std::string bytes(block.data(), block.size());
  EXPECT_EQ(bytes.substr(0, 4), std::string("S01\0", 4));
  // Bytes 3 to 31 cover the terminator of "S01" and the rest of its slot, so the slot is
  // zero-filled and not merely terminated.
  EXPECT_EQ(bytes.substr(3, 29), std::string(29, '\0'));
  EXPECT_EQ(bytes.substr(32, 6), "PRICE\0"s);
  EXPECT_EQ(bytes.substr(64, 7), "005930\0"s);
  // The ID is signed and little-endian: -2 is 0xFFFFFFFE, lowest byte first.
  EXPECT_EQ(bytes.substr(96, 4), "\xFE\xFF\xFF\xFF");
  EXPECT_EQ(bytes.substr(100, 4), std::string("\x09\0\0\0", 4));
  EXPECT_EQ(bytes.substr(104, 9), std::string("\0\0\0" "060000", 9));
  // 104 + 9 = 113, so all that follows the payload is zero up to the fixed block size.
  EXPECT_EQ(bytes.substr(113), std::string(kDeliveryBlockSize - 113, '\0'));

  const auto decoded = DecodeDeliveryBlock(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->packet, "S01");
  EXPECT_EQ(decoded->field, "PRICE");
  EXPECT_EQ(decoded->code, "005930");
  EXPECT_EQ(decoded->id, -2);
  EXPECT_EQ(decoded->payload, std::string("\0\0\0" "060000", 9));
}

TEST(DeliveryBlockTest, TextsFillTheirSlotsAndLongerOnesAreCut) {
  std::array<char, kDeliveryBlockSize> block;
  const std::string exact(32, 'e');
  EncodeDeliveryBlock(exact, std::string(40, 'f'), "c", 1, std::string(3000, 'p'), block);
  const std::string bytes(block.data(), block.size());
  // Byte 32 belongs to the next slot, so the 'f' right after the 32 'e's shows that nothing marks
  // the end of a full slot. A reader has to stop at the slot's width.
  EXPECT_EQ(bytes.substr(0, 33), exact + "f") << "a 32-byte text has no terminator";
  EXPECT_EQ(bytes.substr(32, 32), std::string(32, 'f'));
  // The stored length is that of the cut payload, not the 3000 bytes passed in: 00 08 00 00 is
  // 0x0800, or 2048.
  EXPECT_EQ(bytes.substr(100, 4), std::string("\0\x08\0\0", 4)) << "the payload is cut at 2048 bytes";
  EXPECT_EQ(DecodeDeliveryBlock(bytes)->packet, exact);
}

TEST(DeliveryBlockTest, DecodingRefusesWrongSizesAndLengths) {
  std::array<char, kDeliveryBlockSize> block;
  EncodeDeliveryBlock("S01", "*", "005930", 1, "abc", block);
  std::string bytes(block.data(), block.size());
  EXPECT_FALSE(DecodeDeliveryBlock(bytes.substr(0, kDeliveryBlockSize - 1)));
  // Only the two low bytes of the length change, giving 0x0801, one more than the payload area
  // holds.
  bytes[100] = '\x01';
  bytes[101] = '\x08';  // 2049
  EXPECT_FALSE(DecodeDeliveryBlock(bytes));
  // Setting the top byte to 0x80 turns on the sign bit. A check against the upper limit alone
  // would let this length through.
  bytes[103] = '\x80';  // negative
  EXPECT_FALSE(DecodeDeliveryBlock(bytes));
}

// Three windows cover the cases a delivery must tell apart: one field, the whole record, and a
// subscriber of another code that must stay silent. They are members of the fixture, so they are
// destroyed only after TearDown has destroyed the feed.
class DeliveryTest : public testing::FeedTest {
 protected:
  void SetUp() override {
    FeedTest::SetUp();
    // The feed must run before the subscriptions are made, and each window must be created before
    // its handle is passed to Advise.
    StartFeed();
    for (ComponentWindow* window : {&price_, &whole_, &other_}) ASSERT_TRUE(window->CreateTopLevel());
    app_.Advise(price_.hwnd(), 1, "S01", "PRICE", "005930");
    app_.Advise(whole_.hwnd(), 2, "S01", "*", "005930");
    app_.Advise(other_.hwnd(), 3, "S01", "PRICE", "000660");
  }

  ComponentWindow price_;  // PRICE of 005930
  ComponentWindow whole_;  // the whole record of 005930
  ComponentWindow other_;  // PRICE of 000660
};

// Sends the same record by both receive paths and expects the same result, so that a change to one
// path cannot drift from the other.
TEST_F(DeliveryTest, ACheckedRecordReachesEverySubscriberOfItsCode) {
  struct Path {
    const char* name;
    bool copy_data;
  } paths[] = {{"WM_COPYDATA", true}, {"UM_RT_DATA", false}};
  const std::string data = QuoteData("005930", "060000");
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    // The windows keep collecting across passes, so both lists are emptied for the counts of 1 to
    // hold per path. The entry IDs are kept on purpose and compared after the loop.
    for (ComponentWindow* window : {&price_, &whole_, &other_}) {
      window->blocks.clear();
      window->delivered.clear();
    }
    const std::string record = MakeRecord("S01", data);
    if (path.copy_data) comm_.SendByCopyData(hidden_, record);
    else comm_.SendByMessage(hidden_, record);

    ASSERT_EQ(price_.blocks.size(), 1u);
    EXPECT_EQ(price_.blocks[0].packet, "S01");
    EXPECT_EQ(price_.blocks[0].field, "PRICE");
    EXPECT_EQ(price_.blocks[0].code, "005930");
    EXPECT_EQ(price_.blocks[0].id, 1);
    // A field's payload is three zero bytes and then the item: 3 + 6 = 9 for PRICE. A whole-record
    // payload has no such prefix.
    EXPECT_EQ(price_.blocks[0].payload, std::string("\0\0\0" "060000", 9));
    ASSERT_EQ(whole_.blocks.size(), 1u);
    EXPECT_EQ(whole_.blocks[0].field, "*");
    EXPECT_EQ(whole_.blocks[0].id, 2);
    EXPECT_EQ(whole_.blocks[0].payload, data) << "100 data bytes, as received";
    EXPECT_TRUE(other_.blocks.empty());
    for (ComponentWindow* window : {&price_, &whole_}) {
      ASSERT_EQ(window->delivered.size(), 1u);
      EXPECT_EQ(window->delivered[0].packet, "S01");
      EXPECT_EQ(window->delivered[0].code, "005930");
    }
    EXPECT_TRUE(other_.delivered.empty());
  }
  EXPECT_NE(price_.entry_ids[0], 0u);
  // Index 0 comes from the first path and index 1 from the second. They agree because a record
  // holds its entries by pointer, so an entry keeps its address while the window stays subscribed.
  EXPECT_EQ(price_.entry_ids[0], price_.entry_ids[1]) << "wParam names the window's entry";
  EXPECT_NE(price_.entry_ids[0], whole_.entry_ids[0]);
  EXPECT_TRUE(responder_->boxes().empty());
}

// Blocks are counted per field but the closing notice per window: three subscribed fields give
// three blocks, in the order they were subscribed, and one notice.
TEST_F(DeliveryTest, EveryFieldOfAWindowIsOneBlockAndTheWindowIsToldOnce) {
  app_.Advise(price_.hwnd(), 1, "S01", "VOLUME", "005930");
  // A field name the layout does not know is still accepted as a subscription; it shows only at
  // delivery, as a payload without item bytes.
  app_.Advise(price_.hwnd(), 4, "S01", "NOSUCH", "005930");
  comm_.SendByCopyData(hidden_, MakeRecord("S01", QuoteData("005930", "060000", "77")));
  ASSERT_EQ(price_.blocks.size(), 3u);
  EXPECT_EQ(price_.blocks[1].field, "VOLUME");
  // VOLUME is 88 bytes wide, so 3 + 88 = 91. The "77" is followed by the '0' padding that
  // QuoteData adds.
  EXPECT_EQ(price_.blocks[1].payload.size(), 91u);
  EXPECT_EQ(price_.blocks[1].payload.substr(0, 5), std::string("\0\0\0" "77", 5));
  EXPECT_EQ(price_.blocks[2].field, "NOSUCH");
  EXPECT_EQ(price_.blocks[2].id, 4);
  EXPECT_EQ(price_.blocks[2].payload, std::string(3, '\0')) << "a field the layout lacks";
  EXPECT_EQ(price_.delivered.size(), 1u);
}

TEST_F(DeliveryTest, RecordsThatFailTheCheckShowTheirBoxAndAreNotDelivered) {
  // The length field counts what follows its own four bytes, so "0012" asks for 4 + 12 = 16 bytes.
  // The checks run in order: total length, packet name, then data size. "12abS01" plus nine digits
  // is 16 bytes long and passes the first, but fails the last with 9 data bytes against 100.
  struct Case {
    const char* name;
    // A std::string and not a char pointer, because two of the records contain zero bytes.
    std::string record;
    const char8_t* box;  // null: dropped silently
  } cases[] = {
      {"one byte short of its length field", MakeRecord("S01", QuoteData("005930", "1")).substr(0, 106),
       u8"오류 : 소켓에서 보내준 사이즈는 106이고, 실제 데이터길이는 107입니다."},
      {"0012 must be 16 bytes long", "0012S01" + std::string(8, '1'),
       u8"오류 : 소켓에서 보내준 사이즈는 15이고, 실제 데이터길이는 16입니다."},
      {"empty", "", u8"오류 : 소켓에서 보내준 사이즈는 0이고, 실제 데이터길이는 4입니다."},
      {"only the first four bytes are the length", "00033X1", u8"3X1 패킷은 Cfg에 존재하지 않습니다."},
      {"the length's leading digits count", "12abS01" + std::string(9, '1'),
       u8"Cfg와 소켓에서 보내준 데이터 사이즈가 틀립니다.\n패킷명 : S01\n소켓에서 보내준 길이 : 100\n데이터 길이 : 9"},
      {"an unknown packet", MakeRecord("X99", QuoteData("005930", "1")), u8"X99 패킷은 Cfg에 존재하지 않습니다."},
      {"a data size the layout does not give", MakeRecord("S01", std::string(50, '1')),
       u8"Cfg와 소켓에서 보내준 데이터 사이즈가 틀립니다.\n패킷명 : S01\n소켓에서 보내준 길이 : 100\n데이터 길이 : 50"},
      {"a zero packet name", MakeRecord(std::string("\0S1", 3), QuoteData("005930", "1")), nullptr},
      {"shorter than its packet name", "0001A", nullptr},
      {"nothing after the length", "0000", nullptr},
      {"a code nobody subscribed", MakeRecord("S01", QuoteData("035420", "1")), nullptr},
      {"a key starting with a zero byte", MakeRecord("S01", QuoteData(std::string("\0" "05930", 6), "1")), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, boxes shown for an earlier case would count towards this one.
    responder_->Clear();
    comm_.SendByCopyData(hidden_, c.record);
    const auto boxes = responder_->boxes();
    if (c.box == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(winport::utf8(boxes[0].text), reinterpret_cast<const char*>(c.box));
      EXPECT_EQ(boxes[0].type, winport::MB_OK);
      EXPECT_EQ(boxes[0].owner, hidden_);
    }
    // Nothing is cleared between cases, because no case may deliver: a single stray block would
    // fail the case that caused it and those after it.
    for (ComponentWindow* window : {&price_, &whole_, &other_}) {
      EXPECT_TRUE(window->blocks.empty());
      EXPECT_TRUE(window->delivered.empty());
    }
  }
}

// One record carries two fields beyond the 2048-byte payload limit and one that fits. Each
// oversize field costs only its own block and leaves a trace line.
TEST_F(DeliveryTest, AnOversizeFieldIsSkippedAndTheRestStillGoes) {
  app_.Destroy();
  // The trace settings are written while no feed exists, so that the one created next starts with
  // them.
  TurnTracesOn("12", "#");
  StartFeed();
  ComponentWindow big;
  ASSERT_TRUE(big.CreateTopLevel());
  app_.Advise(big.hwnd(), 1, "B01", "*", "005930");
  app_.Advise(big.hwnd(), 2, "B01", "BLOB", "005930");
  app_.Advise(big.hwnd(), 3, "B01", "TICK", "005930");
  // 6 + 2100 + 4 = 2110 bytes, the data size the layout gives B01, so the record passes the size
  // check and fails only at the block.
  const std::string data = "005930" + std::string(2100, 'b') + "1234";
  const std::string record = MakeRecord("B01", data);
  ASSERT_GT(record.size(), 2047u) << "larger than the original copy buffer";
  comm_.SendByCopyData(hidden_, record);

  ASSERT_EQ(big.blocks.size(), 1u);
  EXPECT_EQ(big.blocks[0].field, "TICK");
  EXPECT_EQ(big.blocks[0].payload, std::string("\0\0\0" "1234", 7));
  // The window is still told once, although two of its three fields were skipped.
  EXPECT_EQ(big.delivered.size(), 1u);
  EXPECT_TRUE(responder_->boxes().empty());
  // The file holds code page 949 text, so it is converted before the search. The lengths traced
  // are those of the items, 2110 and 2100, without the three-byte prefix.
  const std::string trace = winport::utf8(TraceFile());
  EXPECT_NE(trace.find("전달 크기 초과]\t패킷 이름: B01, 필드 이름: *, 코드 이름: 005930, 길이: 2110\r\n"),
            std::string::npos);
  EXPECT_NE(trace.find("전달 크기 초과]\t패킷 이름: B01, 필드 이름: BLOB, 코드 이름: 005930, 길이: 2100\r\n"),
            std::string::npos);
}

// Changes the subscriber list from inside a delivery. The running delivery must neither follow the
// change nor touch an entry that has just been freed or moved.
TEST_F(DeliveryTest, AReceiverMayCancelAndSubscribeWhileItIsDelivered) {
  ComponentWindow late;
  ASSERT_TRUE(late.CreateTopLevel());
  // The first receiver leaves, subscribes another window to the same code and
  // adds many codes, which grows the table and the record's entry list.
  price_.on_block = [&](const DeliveryBlock&) {
    app_.Unadvise(price_.hwnd(), 1, "S01", "PRICE", "005930");
    app_.Advise(late.hwnd(), 9, "S01", "*", "005930");
    std::string list;
    // Builds 300 codes, "000100" to "000399". None is the delivered code, so they grow the table
    // without adding a block to the next delivery.
    for (int i = 100; i < 400; ++i) list += (i > 100 ? "," : "") + winport::ZeroFill(i, 6);
    app_.Advise(late.hwnd(), 9, "S01", "PRICE", list);
  };
  comm_.SendByMessage(hidden_, MakeRecord("S01", QuoteData("005930", "060000")));
  EXPECT_EQ(price_.blocks.size(), 1u);
  EXPECT_EQ(whole_.blocks.size(), 1u) << "the delivery goes on to the next window";
  EXPECT_TRUE(late.blocks.empty()) << "the delivery walks the subscribers it started with";

  price_.on_block = nullptr;
  // The second record uses the list made after the changes: price_ has left and stays at one
  // block, while late gets its whole-record block with ID 9.
  comm_.SendByMessage(hidden_, MakeRecord("S01", QuoteData("005930", "060100")));
  EXPECT_EQ(price_.blocks.size(), 1u);
  EXPECT_EQ(whole_.blocks.size(), 2u);
  ASSERT_EQ(late.blocks.size(), 1u);
  EXPECT_EQ(late.blocks[0].id, 9);
}

TEST_F(DeliveryTest, TheTimingTraceNamesEachBlock) {
  app_.Destroy();
  // The two settings are switched the other way round from the oversize test, so the timing trace
  // is on and the registration trace is off.
  TurnTracesOn("#", "12");
  StartFeed();
  app_.Advise(whole_.hwnd(), 2, "S01", "*", "005930");
  app_.Advise(price_.hwnd(), 1, "S01", "PRICE", "005930");
  comm_.SendByMessage(hidden_, MakeRecord("S01", QuoteData("005930", "060000")));
  const std::string trace = TraceFile();
  // The elapsed time is exactly 0 because the fixture's clock is manual and nothing moves it
  // during the delivery. The search runs on raw code page 949 bytes.
  EXPECT_NE(trace.find("  " + winport::cp949(u8"데이터 처리 시간") + "]\tS01, 005930, " +
                       winport::cp949(u8"걸린 시간: 0, 데이타 :") + QuoteData("005930", "060000") + "\r\n"),
            std::string::npos);
  EXPECT_NE(trace.find(winport::cp949(u8"걸린 시간: 0, 데이타 :") + "\r\n"), std::string::npos)
      << "a field's payload starts with zero bytes, so its text is empty";
  EXPECT_EQ(trace.find(winport::cp949(u8"리얼 등록")), std::string::npos) << "the registration trace is off";
}

TEST_F(DeliveryTest, BroadcastsGoToEveryDescendantCutAt2047Bytes) {
  ComponentWindow child, grandchild;
  ASSERT_TRUE(child.CreateChildOf(hidden_));
  // The grandchild hangs below the child and not below the hidden window, so a walk over direct
  // children alone would not pass.
  ASSERT_TRUE(grandchild.CreateChildOf(child.hwnd()));
  const std::string bytes(5000, 'z');
  struct Case {
    const char* name;
    winport::WPARAM length;
    std::size_t forwarded;
  } cases[] = {{"5000 bytes", 5000, 2047}, {"10 bytes", 10, 10}, {"none", 0, 0}};
  int count = app_.window()->data_count();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child.child_data.clear();
    grandchild.child_data.clear();
    // WPARAM carries the length and LPARAM the address. SendMessage returns only after the
    // handlers have run, so the buffer need only live through the call.
    EXPECT_EQ(winport::SendMessage(hidden_, UM_RT_BROADCAST, c.length, reinterpret_cast<winport::LPARAM>(bytes.data())),
              0);
    for (ComponentWindow* window : {&child, &grandchild}) {
      if (c.forwarded == 0) {
        // A broadcast of no bytes is not forwarded at all, yet it still raises the feed's data
        // count below.
        EXPECT_TRUE(window->child_data.empty());
      } else {
        ASSERT_EQ(window->child_data.size(), 1u);
        EXPECT_EQ(window->child_data[0], bytes.substr(0, c.forwarded));
      }
    }
    EXPECT_EQ(app_.window()->data_count(), ++count) << "every broadcast counts";
  }
}

TEST_F(DeliveryTest, DestroyingTheFeedClosesTheHiddenWindowsDescendants) {
  ComponentWindow child;
  ASSERT_TRUE(child.CreateChildOf(hidden_));
  // TearDown calls Destroy again after this, so it has to accept a feed that is already gone.
  app_.Destroy();
  EXPECT_EQ(child.closes, 1);
  EXPECT_FALSE(winport::IsWindow(hidden_));
}

}  // namespace
}  // namespace pulo
