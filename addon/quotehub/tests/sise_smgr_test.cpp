/*
 * Drives SiseSMgr through its bus with recording screens in place of the owner, the main frame and
 * a caller. RequestData queues a packet and asks the main frame for a key; SiseRequest then sends
 * the queued request under that key, and SiseUpdate passes the reply to the screen that asked. The
 * fixture scripts the key the main frame grants, so a test decides whether a request waits or
 * moves on.
 */
#include "smgr.h"

#include <gtest/gtest.h>

#include <memory>

#include "screen_bus.h"

namespace quotehub {
namespace {

using testing::BusMessage;
using testing::RecordingScreen;

// Bytes the three stores don't reach keep the filler 'i', so the packet isn't zeroed. The count is
// stored as given, whatever items_bytes says, which lets a test build packets whose count and
// length disagree.
std::string SearchPacket(std::int16_t code, std::int32_t acode, std::int32_t count, std::size_t items_bytes) {
  std::string packet(kSearchHeadSize + items_bytes, 'i');
  winport::little_endian::Store16(packet, 0, static_cast<std::uint16_t>(code));
  winport::little_endian::Store32(packet, 4, static_cast<std::uint32_t>(acode));
  winport::little_endian::Store32(packet, 20, static_cast<std::uint32_t>(count));
  return packet;
}

class SiseSMgrTest : public ::testing::Test {
 protected:
  SiseSMgrTest() {
    // Key requests are answered with next_key_, where 0 leaves the request waiting. The code of a
    // sent packet is copied out at once because p6 is valid only during the call.
    main_.on_message = [this](const BusMessage& m) -> std::int32_t {
      if (m.code == addon::BUS_SEARCH_GET_KEY) {
        asked_with_packet_.push_back(m.p6 != nullptr);
        return next_key_;
      }
      if (m.code == addon::BUS_SEND_SEARCH) sent_code_ = *static_cast<std::int16_t*>(m.p6);
      return 0;
    };
  }
  std::vector<std::int32_t> Announced() const {
    std::vector<std::int32_t> acodes;
    for (const BusMessage& m : owner_.Of(addon::BUS_REQUEST_ACODE)) {
      EXPECT_EQ(m.p5, 1);
      acodes.push_back(m.p4);
    }
    return acodes;
  }
  RecordingScreen owner_, main_, a_;
  std::int32_t next_key_ = 0;
  std::vector<bool> asked_with_packet_;
  std::int16_t sent_code_ = 0;
  // Declared last so that it is destroyed first, while the screens it points to still exist.
  SiseSMgr mgr_{&owner_, &main_};
};

TEST_F(SiseSMgrTest, CodesAnnounceTheirCodeAsTheirTableSays) {
  struct Case {
    std::int16_t code;
    std::int32_t count;
    std::size_t announced;
  };
  // The count matters as well as the code: 9004 announces twice with a count of 0 but once with 1,
  // and 9007 once with 0 but not at all with 1.
  const Case cases[] = {{9001, 0, 0}, {9003, 1, 1}, {9004, 0, 2}, {9004, 1, 1}, {9005, 0, 2},
                        {9007, 0, 1}, {9007, 1, 0}, {9025, 0, 1}, {9099, 0, 0}};
  for (const Case& c : cases) {
    owner_.messages.clear();
    const std::string packet = SearchPacket(c.code, 10005930, c.count, 512);
    mgr_.RequestData(&a_, 0, 0, addon::BUS_SEND_SEARCH, packet);
    EXPECT_EQ(Announced(), std::vector<std::int32_t>(c.announced, 10005930)) << c.code << " " << c.count;
  }
}

TEST_F(SiseSMgrTest, APacketIsCopiedByItsItemWidthAndRoutedBack) {
  next_key_ = 3;
  mgr_.RequestData(&a_, 0, 77, addon::BUS_SEND_SEARCH, SearchPacket(9004, 10005930, 0, 100));
  EXPECT_EQ(asked_with_packet_, std::vector<bool>{true});
  EXPECT_EQ(main_.Of(addon::BUS_SEARCH_KEY).at(0).p5, 3);
  EXPECT_EQ(mgr_.SiseRequest(3), 1);
  EXPECT_EQ(sent_code_, 9004);
  int data = 0;
  int extra = 0;
  EXPECT_EQ(mgr_.SiseUpdate(3, 0, &data, &extra), 1);
  const auto replies = a_.Of(addon::BUS_SEARCH_REPLY);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].p4, 77);
  EXPECT_EQ(replies[0].p6, &data);
  EXPECT_EQ(replies[0].p7, &extra);
  // Answering a request also takes it off the sent list.
  EXPECT_EQ(mgr_.SentCount(), 0);
}

TEST_F(SiseSMgrTest, SizesBeyondThePacketOrTheBoundAreRefusedWithoutOverflow) {
  next_key_ = 1;
  struct Case {
    const char* what;
    std::string packet;
  };
  // Two 9026 items are refused with 296 bytes behind the head and accepted below with 592. At 296
  // bytes an item, 0x7FFFFFFF items would come to -296 in 32 bits and slip under a plain length
  // check.
  const Case cases[] = {
      {"negative count", SearchPacket(9001, 0, -1, 0)},
      {"items past the packet", SearchPacket(9026, 0, 2, 296)},
      {"count that wraps 32 bits", SearchPacket(9026, 0, 0x7FFFFFFF, 0)},
      {"head cut short", SearchPacket(9001, 0, 0, 0).substr(0, 31)},
  };
  for (const Case& c : cases) {
    mgr_.RequestData(&a_, 0, 0, addon::BUS_SEND_SEARCH, c.packet);
    EXPECT_EQ(mgr_.QueueCount(), 0) << c.what;
  }
  // A refused packet doesn't even cost a key request.
  EXPECT_TRUE(main_.messages.empty());
  mgr_.RequestData(&a_, 0, 0, addon::BUS_SEND_SEARCH, SearchPacket(9026, 0, 2, 592));
  EXPECT_EQ(mgr_.QueueCount(), 1);
}

TEST_F(SiseSMgrTest, AWaitingRequestIsAskedForAgainWithoutItsPacket) {
  mgr_.RequestData(&a_, 0, 0, addon::BUS_SEND_SEARCH, SearchPacket(9001, 0, 0, 0));
  next_key_ = 8;
  // Key 99 belongs to no request here; the call still makes the manager ask again for the one that
  // waits.
  mgr_.SiseDeleteReqInfo(99);
  EXPECT_EQ(asked_with_packet_, (std::vector<bool>{true, false}));
  // The caller is found by key only after SiseRequest has sent the request.
  EXPECT_EQ(mgr_.FindCaller(8), nullptr);
  EXPECT_EQ(mgr_.SiseRequest(8), 1);
  EXPECT_EQ(mgr_.FindCaller(8), &a_);
}

TEST_F(SiseSMgrTest, AScreenDeletingItselfInsideItsReplyIsFreedOnce) {
  auto screen = std::make_unique<RecordingScreen>();
  // The reply handler reenters the manager and destroys its own screen, so SiseUpdate must not
  // touch the screen or a stale entry once the call returns.
  screen->on_message = [&](const BusMessage& m) {
    if (m.code == addon::BUS_SEARCH_REPLY) {
      mgr_.SiseDelete(screen.get());
      screen.reset();
    }
    return 0;
  };
  next_key_ = 5;
  mgr_.RequestData(screen.get(), 0, 0, addon::BUS_SEND_SEARCH, SearchPacket(9001, 0, 0, 0));
  mgr_.SiseRequest(5);
  EXPECT_EQ(mgr_.SiseUpdate(5, 0, nullptr, nullptr), 1);
  EXPECT_EQ(screen, nullptr);
  EXPECT_EQ(mgr_.SentCount(), 0);
}

}  // namespace
}  // namespace quotehub
