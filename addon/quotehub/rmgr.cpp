/*
 * Keeps a list of entries, each tying a screen to an `acode` and the flags it wants, and tells the
 * main frame what to register or release. Single requests and removals funnel through SiseChange,
 * which edits the list and then sends the collected changes in one message; closing a screen has
 * its own path. Packets come in through SiseUpdate, which finds the `acode` for the packet's kind
 * and has Deliver call the screens that follow it. Those calls may re-enter the manager, so
 * entries are shared pointers that can outlive their removal from the list.
 */
#include "rmgr.h"

#include <algorithm>

namespace quotehub {
namespace {

// The `acode` sits at byte 8 in stock packets and at byte 4 in index and overseas ones; reading
// the wrong place would match the wrong screens.
constexpr std::size_t kStockAcodeOffset = 8;
constexpr std::size_t kOtherAcodeOffset = 4;

std::int32_t AcodeAt(winport::ByteView packet, std::size_t offset) {
  return static_cast<std::int32_t>(winport::little_endian::Load32(packet, offset));
}

}  // namespace

SiseRMgr::SiseRMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main, addon::tagMAIN_CONFIG* login)
    : owner_(owner), main_(main), login_(login) {}

void SiseRMgr::SiseRequest(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags) {
  SiseChangeList changes;
  changes.Add({.screen = screen, .acode = acode, .operation = SISE_REGISTER, .flags = flags});
  SiseChange(changes);
}

void SiseRMgr::SiseDelete(addon::TPloverBaseEx* screen, std::int32_t acode, std::uint8_t flags) {
  SiseChangeList changes;
  changes.Add({.screen = screen, .acode = acode, .operation = SISE_UNREGISTER, .flags = flags});
  SiseChange(changes);
}

void SiseRMgr::SiseChange(const SiseChangeList& changes) {
  SiseChangeList outgoing;
  for (const tagSISE_REQ_INFO& change : changes) {
    if (change.operation == 0 || change.operation == SISE_REGISTER) {
      // A registration is passed on even when it repeats an existing one, whereas a removal is
      // passed on only for flags no screen wants any more.
      outgoing.Add(change);
      // Merging into the existing entry keeps one entry per screen and `acode`, so a screen gets a
      // packet once however often it registered.
      const auto found = std::find_if(registry_.begin(), registry_.end(), [&](const EntryPtr& e) {
        return e->info.screen == change.screen && e->info.acode == change.acode;
      });
      if (found != registry_.end()) {
        (*found)->info.flags |= change.flags;
      } else {
        registry_.push_back(std::make_shared<Entry>(Entry{change}));
      }
    } else if (change.operation == SISE_UNREGISTER) {
      // Removal only clears bits, so the XOR of the two unions is exactly what was lost. If one
      // screen wants 0x01 and another 0x03, dropping 0x03 from the second takes the union from
      // 0x03 to 0x01, and 0x02 is sent as unregistered.
      const std::uint8_t before = GetReqInfo(change.acode);
      DeleteReqInfo(change);
      const std::uint8_t after = GetReqInfo(change.acode);
      if ((before ^ after) != 0) {
        tagSISE_REQ_INFO gone = change;
        gone.flags = before ^ after;
        outgoing.Add(gone);
      }
    }
  }
  // Sent after the whole batch is applied, so a call the host makes from inside the message sees
  // the finished registry.
  SendChange(outgoing);
}

void SiseRMgr::SiseDelete(addon::TPloverBaseEx* screen) {
  SiseChangeList outgoing;
  for (std::size_t i = 0; i < registry_.size();) {
    // This copy keeps the entry alive after the erase below, where its `acode` and info are still
    // read. The index stays put after an erase because the next entry slides into its place.
    const EntryPtr entry = registry_[i];
    if (entry->info.screen != screen) {
      ++i;
      continue;
    }
    const std::uint8_t before = GetReqInfo(entry->info.acode);
    // Tells a Deliver already under way, which holds its own pointer to this entry, to pass over
    // the screen.
    entry->dropped = true;
    registry_.erase(registry_.begin() + static_cast<std::ptrdiff_t>(i));
    const std::uint8_t after = GetReqInfo(entry->info.acode);
    if ((before ^ after) != 0) {
      tagSISE_REQ_INFO gone = entry->info;
      gone.operation = SISE_UNREGISTER;
      gone.flags = before ^ after;
      outgoing.Add(gone);
    }
  }
  if (outgoing.Count() > 0) SendChange(outgoing);
  RealNewsDelete(screen);
}

void SiseRMgr::SiseReChange() {
  // A copy of the registry: the host reads it during the call only.
  SiseChangeList registry;
  for (const EntryPtr& entry : registry_) registry.Add(entry->info);
  SendChange(registry);
}

void SiseRMgr::SendChange(SiseChangeList& changes) {
  if (main_ != nullptr) main_->OnScreenMessage(owner_, addon::BUS_REAL_CHANGE, 0, 0, &changes, nullptr);
}

void SiseRMgr::SiseUpdate(std::int32_t kind, bool once, winport::ByteView packet) {
  void* data = const_cast<unsigned char*>(packet.data());
  switch (kind) {
    case RT_KIND_STOCK:
      // The main frame gets the stock packet before the screens do, even when none of them follows
      // its `acode`.
      if (main_ != nullptr) main_->OnScreenMessage(owner_, addon::BUS_REAL_STOCK_MAIN, 0, 0, data, nullptr);
      Deliver(AcodeAt(packet, kStockAcodeOffset), addon::BUS_REAL_STOCK, once, packet);
      break;
    case RT_KIND_INDEX: {
      const std::int32_t acode = AcodeAt(packet, kOtherAcodeOffset);
      // For this one `acode` the main frame gets a bare notice without the packet, ahead of the
      // screens.
      if (acode == kIndexTickAcode && main_ != nullptr) {
        main_->OnScreenMessage(owner_, addon::BUS_INDEX_TICK, 0, 0, nullptr, nullptr);
      }
      Deliver(acode, addon::BUS_REAL_INDEX, once, packet);
      break;
    }
    case RT_KIND_US:
      Deliver(AcodeAt(packet, kOtherAcodeOffset), addon::BUS_REAL_US, once, packet);
      break;
    default:
      break;
  }
}

void SiseRMgr::Deliver(std::int32_t acode, std::int32_t code, bool once, winport::ByteView packet) {
  // A handler may add or remove entries, which would invalidate a walk over the registry itself.
  // Entries added meanwhile wait for the next packet.
  std::vector<EntryPtr> snapshot;
  for (const EntryPtr& entry : registry_) {
    if (entry->info.acode == acode && entry->info.screen != nullptr) snapshot.push_back(entry);
  }
  void* data = const_cast<unsigned char*>(packet.data());
  for (const EntryPtr& entry : snapshot) {
    if (entry->dropped) continue;
    entry->info.screen->OnScreenMessage(owner_, code, 0, 0, data, nullptr);
    // Uses up the one-shot flag: 0x21 becomes 0x01 and the entry stays, while 0x20 alone becomes 0
    // and the entry is removed.
    if (once) ClearFlags(entry, kOneShotFlag);
  }
}

void SiseRMgr::RealNewsRequest(addon::TPloverBaseEx* screen) {
  // Keeping the list free of duplicates lets RealNewsDelete stop after erasing one element.
  if (std::find(news_.begin(), news_.end(), screen) == news_.end()) news_.push_back(screen);
}

void SiseRMgr::RealNewsDelete(addon::TPloverBaseEx* screen) {
  const auto found = std::find(news_.begin(), news_.end(), screen);
  if (found != news_.end()) news_.erase(found);
}

const tagSISE_REQ_INFO* SiseRMgr::IsExistReqInfo(addon::TPloverBaseEx* screen, std::int32_t acode) const {
  for (const EntryPtr& entry : registry_) {
    if (entry->info.screen == screen && entry->info.acode == acode) return &entry->info;
  }
  return nullptr;
}

std::uint8_t SiseRMgr::GetReqInfo(std::int32_t acode) const {
  std::uint8_t flags = 0;
  for (const EntryPtr& entry : registry_) {
    if (entry->info.acode == acode) flags |= entry->info.flags;
  }
  return flags;
}

void SiseRMgr::DeleteReqInfo(const tagSISE_REQ_INFO& change) {
  for (auto it = registry_.rbegin(); it != registry_.rend(); ++it) {
    if ((*it)->info.screen == change.screen && (*it)->info.acode == change.acode) {
      ClearFlags(*it, change.flags);
      // Has to return at once, since ClearFlags may have erased the element the iterator stands
      // on.
      return;
    }
  }
}

void SiseRMgr::ClearFlags(const EntryPtr& entry, std::uint8_t flags) {
  entry->info.flags &= static_cast<std::uint8_t>(~flags);
  if (entry->info.flags != 0) return;
  // Looked up by pointer, because a delivery can get here after the screen has already removed the
  // entry; then there is nothing to erase. `entry` may refer to the erased element itself, so it
  // must not be used afterwards.
  const auto found = std::find(registry_.begin(), registry_.end(), entry);
  if (found != registry_.end()) registry_.erase(found);
}

}  // namespace quotehub
