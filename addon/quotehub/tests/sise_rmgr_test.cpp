/*
 * Checks the registry of SiseRMgr, in which screens sign up for live updates of a code with a set
 * of flag bits. Registering and unregistering send the main frame a list of changes, and
 * SiseUpdate reads the code from a packet and delivers it to the screens registered for it. The
 * tests compare the change lists exactly and look at each screen's messages. The last ones close
 * or unregister screens during a delivery, when the registry changes while it is being used.
 */
#include "rmgr.h"

#include <gtest/gtest.h>

#include <memory>

#include "screen_bus.h"

namespace quotehub {
namespace {

using testing::BusMessage;
using testing::Int32s;
using testing::RecordingScreen;

// The compared part of a change entry. In the expected lists operation 1 registers flags and 2
// withdraws them.
struct Change {
  addon::TPloverBaseEx* screen;
  std::int32_t acode;
  std::int16_t operation;
  std::uint8_t flags;
  friend bool operator==(const Change&, const Change&) = default;
};

class SiseRMgrTest : public ::testing::Test {
 protected:
  SiseRMgrTest() {
    // The list is valid only during the call: the main frame copies it.
    main_.on_message = [this](const BusMessage& m) {
      if (m.code == addon::BUS_REAL_CHANGE) {
        // One inner list per message, added even when the message carries no changes, so an empty
        // message can be told from none.
        std::vector<Change>& sent = changes_.emplace_back();
        for (const tagSISE_REQ_INFO& c : *static_cast<SiseChangeList*>(m.p6)) {
          sent.push_back({c.screen, c.acode, c.operation, c.flags});
        }
      }
      return 0;
    };
  }
  // A stock packet with its `acode` at offset 8.
  static std::string StockPacket(std::int32_t acode) { return Int32s({0, 0, acode, 123}); }

  RecordingScreen owner_, main_, a_, b_, c_;
  std::vector<std::vector<Change>> changes_;
  SiseRMgr mgr_{&owner_, &main_, nullptr};
};

TEST_F(SiseRMgrTest, TwoScreensOnOneCodeUnregisterOnlyTheBitsNobodyWants) {
  mgr_.SiseRequest(&a_, 10005930, 1);
  mgr_.SiseRequest(&b_, 10005930, 1);
  mgr_.SiseDelete(&a_, 10005930, 1);
  mgr_.SiseDelete(&b_, 10005930, 1);
  // The second screen's registration is reported although the bit is already in use. When the
  // first leaves, the list is empty because the second still wants bit 1; the bit is withdrawn
  // with the last screen.
  const std::vector<std::vector<Change>> expected{{{&a_, 10005930, 1, 1}},
                                                  {{&b_, 10005930, 1, 1}},
                                                  {},
                                                  {{&b_, 10005930, 2, 1}}};
  EXPECT_EQ(changes_, expected);
  EXPECT_EQ(mgr_.RegistryCount(), 0);
}

TEST_F(SiseRMgrTest, UnregisteringOneFlagKeepsTheOthers) {
  mgr_.SiseRequest(&a_, 10005930, 0x21);
  mgr_.SiseDelete(&a_, 10005930, 0x01);
  ASSERT_NE(mgr_.IsExistReqInfo(&a_, 10005930), nullptr);
  // 0x21 without 0x01 leaves 0x20, so the entry survives, and just the withdrawn bit is reported.
  EXPECT_EQ(mgr_.IsExistReqInfo(&a_, 10005930)->flags, 0x20);
  EXPECT_EQ(changes_.back(), (std::vector<Change>{{&a_, 10005930, 2, 0x01}}));
}

TEST_F(SiseRMgrTest, ARegisteredScreenReceivesItsCodesUpdatesAfterTheMainFrame) {
  mgr_.SiseRequest(&a_, 10005930, 1);
  mgr_.SiseRequest(&b_, 10000660, 1);
  const std::string packet = StockPacket(10005930);
  mgr_.SiseUpdate(RT_KIND_STOCK, false, packet);
  ASSERT_EQ(main_.Of(addon::BUS_REAL_STOCK_MAIN).size(), 1u);
  ASSERT_EQ(a_.Of(addon::BUS_REAL_STOCK).size(), 1u);
  // The screen gets the caller's own packet bytes, not a copy, so they are good only as long as
  // the caller keeps them.
  EXPECT_EQ(a_.Of(addon::BUS_REAL_STOCK)[0].p6, packet.data());
  EXPECT_EQ(a_.Of(addon::BUS_REAL_STOCK)[0].sender, &owner_);
  EXPECT_TRUE(b_.messages.empty());
  EXPECT_EQ(mgr_.RegistryCount(), 2);
}

TEST_F(SiseRMgrTest, IndexAndOverseasPacketsCarryTheirCodeAtOffsetFour) {
  mgr_.SiseRequest(&a_, kIndexTickAcode, 1);
  mgr_.SiseRequest(&b_, 90000001, 1);
  mgr_.SiseUpdate(RT_KIND_INDEX, false, Int32s({0, kIndexTickAcode}));
  mgr_.SiseUpdate(RT_KIND_US, false, Int32s({0, 90000001}));
  // The code stands at both offsets, 4 and 8, so it is the kind 1299 that keeps this packet from
  // the registered screen.
  mgr_.SiseUpdate(1299, false, Int32s({0, 90000001, 90000001}));
  EXPECT_EQ(main_.Of(addon::BUS_INDEX_TICK).size(), 1u);
  EXPECT_EQ(a_.Codes(), std::vector<std::int32_t>{addon::BUS_REAL_INDEX});
  EXPECT_EQ(b_.Codes(), std::vector<std::int32_t>{addon::BUS_REAL_US});
}

TEST_F(SiseRMgrTest, AOneShotPacketReachesEveryScreenAndDropsTheirEntries) {
  for (RecordingScreen* screen : {&a_, &b_, &c_}) mgr_.SiseRequest(screen, 10005930, kOneShotFlag);
  // The second argument marks the packet as one-shot. Entries that hold nothing but the one-shot
  // flag are gone after the delivery.
  mgr_.SiseUpdate(RT_KIND_STOCK, true, StockPacket(10005930));
  for (RecordingScreen* screen : {&a_, &b_, &c_}) EXPECT_EQ(screen->Of(addon::BUS_REAL_STOCK).size(), 1u);
  EXPECT_EQ(mgr_.RegistryCount(), 0);
}

TEST_F(SiseRMgrTest, DeletingAScreenSharedWithAnotherTellsTheMainFrameNothing) {
  mgr_.SiseRequest(&a_, 10005930, 1);
  mgr_.SiseRequest(&b_, 10005930, 1);
  mgr_.RealNewsRequest(&a_);
  // Signing up for news twice still leaves nothing behind after one SiseDelete of the screen.
  mgr_.RealNewsRequest(&a_);
  changes_.clear();
  mgr_.SiseDelete(&a_);
  // Deleting a whole screen sends no message when there is nothing to withdraw, unlike the call
  // for a single code, which then sends an empty list.
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(mgr_.NewsCount(), 0);
  mgr_.SiseDelete(&b_);
  EXPECT_EQ(changes_, (std::vector<std::vector<Change>>{{{&b_, 10005930, 2, 1}}}));
}

TEST_F(SiseRMgrTest, ReChangeSendsTheWholeRegistry) {
  mgr_.SiseRequest(&a_, 10005930, 1);
  mgr_.SiseRequest(&a_, 10005930, 2);
  mgr_.SiseRequest(&b_, 30001001, 4);
  changes_.clear();
  mgr_.SiseReChange();
  // The two registrations of the first screen for one code have merged into a single entry with
  // flags 1 | 2 = 3.
  EXPECT_EQ(changes_, (std::vector<std::vector<Change>>{{{&a_, 10005930, 1, 3}, {&b_, 30001001, 1, 4}}}));
}

TEST_F(SiseRMgrTest, AScreenClosedInsideAnotherScreensDeliveryIsNotReached) {
  // The host closes screen b while screen a handles the packet: b leaves the
  // manager and is destroyed before its own turn.
  auto closing = std::make_unique<RecordingScreen>();
  // Registers through a plain pointer, while the handler below destroys the screen through its
  // owner.
  RecordingScreen* b = closing.get();
  mgr_.SiseRequest(&a_, 10005930, 1);
  mgr_.SiseRequest(b, 10005930, 1);
  mgr_.SiseRequest(&c_, 10005930, 1);
  a_.on_message = [&](const BusMessage&) {
    // Unregisters before destroying; in the opposite order the manager would hold a pointer to a
    // dead screen.
    mgr_.SiseDelete(closing.get());
    closing.reset();
    return 0;
  };
  mgr_.SiseUpdate(RT_KIND_STOCK, false, StockPacket(10005930));
  EXPECT_EQ(closing, nullptr);
  EXPECT_EQ(c_.Of(addon::BUS_REAL_STOCK).size(), 1u);
  // The screens before and after the closed one remain registered, and the third was still served.
  EXPECT_EQ(mgr_.RegistryCount(), 2);
}

TEST_F(SiseRMgrTest, AScreenUnregisteringItselfInsideItsDeliveryLeavesTheOthersServed) {
  // Registered with two flags, so the one-shot delivery alone would leave bit 1 behind; the
  // handler clears everything itself.
  mgr_.SiseRequest(&a_, 10005930, kOneShotFlag | 1);
  mgr_.SiseRequest(&b_, 10005930, kOneShotFlag);
  a_.on_message = [&](const BusMessage&) {
    mgr_.SiseDelete(&a_, 10005930, 0xFF);
    return 0;
  };
  // The first entry disappears during its own delivery. The second must neither be skipped nor be
  // left in the registry.
  mgr_.SiseUpdate(RT_KIND_STOCK, true, StockPacket(10005930));
  EXPECT_EQ(b_.Of(addon::BUS_REAL_STOCK).size(), 1u);
  EXPECT_EQ(mgr_.RegistryCount(), 0);
}

TEST_F(SiseRMgrTest, AShortPacketReadsItsMissingCodeBytesAsZero) {
  mgr_.SiseRequest(&a_, 10005930, 1);
  // Two bytes do not reach the code at offset 8, which therefore reads as 0 and matches no
  // registration.
  mgr_.SiseUpdate(RT_KIND_STOCK, false, winport::ByteView("ab"));
  EXPECT_TRUE(a_.messages.empty());
}

}  // namespace
}  // namespace quotehub
