/*
 * Takes a screen's search packet through queueing, key and sending, and routes the reply back to
 * that screen. RequestData copies and queues the packet, and GrantKey asks the main frame for a
 * key and announces it. The host then calls SiseRequest with the key, possibly from inside that
 * announcement, and later SiseUpdate with the reply. A reply or a dropped key leads to
 * GetNextRequest, which gives a request still without a key another try.
 */
#include "smgr.h"

namespace quotehub {
namespace {

using winport::little_endian::Load16;
using winport::little_endian::Load32;

constexpr std::size_t kCodeOffset = 0;
constexpr std::size_t kAcodeOffset = 4;
constexpr std::size_t kCountOffset = 20;

}  // namespace

std::int64_t SearchItemSize(std::int16_t code) {
  static constexpr std::int64_t kSizes[] = {24, 48, 104, 48, 48, 8,  48, 8,  76, 32, 48, 24, 20, 20,
                                            28, 48, 48,  48, 0,  0,  64, 64, 64, 64, 64, 296, 64};
  // The range check guards the table index: 9001 reads the first width and 9027 the last. A width
  // of 0 means the head alone is copied.
  if (code < 9001 || code > 9027) return 0;
  return kSizes[code - 9001];
}

SiseSMgr::SiseSMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main) : owner_(owner), main_(main) {}

void SiseSMgr::AnnounceAcode(std::int32_t acode) {
  if (owner_ != nullptr) owner_->OnScreenMessage(main_, addon::BUS_REQUEST_ACODE, acode, 1, nullptr, nullptr);
}

void SiseSMgr::RequestData(addon::TPloverBaseEx* caller, std::int32_t /*unused*/, std::int32_t caller_value,
                            std::int32_t type, winport::ByteView packet) {
  if (packet.size() < kSearchHeadSize) return;
  const auto code = static_cast<std::int16_t>(Load16(packet, kCodeOffset));
  const auto acode = static_cast<std::int32_t>(Load32(packet, kAcodeOffset));
  const auto count = static_cast<std::int32_t>(Load32(packet, kCountOffset));
  // Copied before any call out: the screen's packet is read only here.
  const std::int64_t size = static_cast<std::int64_t>(kSearchHeadSize) + count * SearchItemSize(code);
  // Two items of code 9003 need 32 + 2 * 104 = 240 bytes. A negative count is refused on its own,
  // as it would make the size too small or negative.
  const bool fits = count >= 0 && size <= kMaxSearchPacket && size <= static_cast<std::int64_t>(packet.size());
  std::string copy = fits ? std::string(packet.sub(0, static_cast<std::size_t>(size)).chars()) : std::string();

  switch (code) {
    case 9003:
    case 9025: AnnounceAcode(acode); break;
    case 9004:
    case 9005:
      AnnounceAcode(acode);
      if (count == 0) AnnounceAcode(acode);
      break;
    case 9007:
      if (count == 0) AnnounceAcode(acode);
      break;
    default: break;
  }
  if (!fits) return;
  auto request = std::make_unique<_ReqInfo_Search>();
  request->caller = caller;
  request->type = type;
  request->caller_value = caller_value;
  request->packet = std::move(copy);
  // Taken before the request is moved into the queue; the move hands over the pointer only, so the
  // text stays where it is.
  void* first_packet = request->packet.data();
  GrantKey(queue_.Add(std::move(request)), first_packet);
}

void SiseSMgr::GrantKey(std::uint64_t serial, void* first_packet) {
  if (main_ == nullptr) return;
  const std::int32_t key = main_->OnScreenMessage(owner_, addon::BUS_SEARCH_GET_KEY, 0, 0, first_packet, nullptr);
  // Without a key the request stays queued until GetNextRequest asks again.
  if (key == 0) return;
  _ReqInfo_Search* request = queue_.FindBySerial(serial);
  if (request == nullptr) return;
  // Stored before the announcement, because SiseRequest finds the request by this key and may be
  // called inside it.
  request->key = key;
  main_->OnScreenMessage(owner_, addon::BUS_SEARCH_KEY, 0, key, nullptr, nullptr);
}

void SiseSMgr::GetNextRequest() {
  if (const _ReqInfo_Search* waiting = queue_.FirstWaiting()) GrantKey(waiting->serial, nullptr);
}

int SiseSMgr::SiseRequest(std::int32_t key) {
  // Held here until the call returns, so the packet outlives a drop of this key or screen made
  // during the sending.
  const std::unique_ptr<_ReqInfo_Search> request = queue_.TakeForSending(key);
  if (request == nullptr) return 0;
  main_->OnScreenMessage(owner_, request->type, 0, key, request->packet.data(), nullptr);
  return 1;
}

int SiseSMgr::SiseUpdate(std::int32_t key, std::int32_t /*unused*/, void* data, void* extra) {
  DispatchData(key, data, extra);
  return 1;
}

void SiseSMgr::DispatchData(std::int32_t key, void* data, void* extra) {
  // The record is a copy already off the sent list, so the screen may drop its requests while it
  // handles the reply.
  if (const auto reply_to = queue_.TakeForReply(key, addon::BUS_SEND_SEARCH)) {
    reply_to->caller->OnScreenMessage(owner_, addon::BUS_SEARCH_REPLY, reply_to->caller_value, 0, data, extra);
  }
  // Runs even when nobody was answered.
  GetNextRequest();
}

void SiseSMgr::SiseDelete(addon::TPloverBaseEx* screen) { queue_.DropCaller(screen); }

void SiseSMgr::SiseDeleteReqInfo(std::int32_t key) {
  queue_.DropKey(key);
  // The dropped request may have held a key, so the first waiting one asks again.
  GetNextRequest();
}

addon::TPloverBaseEx* SiseSMgr::FindCaller(std::int32_t key) const { return queue_.CallerOf(key); }

}  // namespace quotehub
