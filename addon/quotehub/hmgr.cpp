/*
 * Runs the life of a history request: queue it, obtain a key from the main frame, send it under
 * that key, and match the reply to the screen that asked. RequestData queues and asks for a key,
 * SiseRequest sends what a key stands for, and SiseUpdate decodes the answer by its type. Chart
 * requests live in the queue, while master and modify requests each have a single key member.
 * Finishing a chart reply, readable or not, asks for a key for the next waiting request.
 */
#include "hmgr.h"

#include "history_reply.h"
#include "master_files.h"
#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace quotehub {
namespace {

// A key the main frame granted and that was not released after its reply.
bool IsLiveKey(std::int32_t key) { return key != 0 && key != -1; }

}  // namespace

SiseHMgr::SiseHMgr(addon::TPloverBaseEx* owner, addon::TPloverBaseEx* main, addon::tagMAIN_CONFIG* login,
                     addon::tagMasterCode* master)
    : owner_(owner), main_(main), login_(login), master_(master) {}

// Zero means no key, also when there is no main frame. AnnounceKey uses `main_` unchecked and
// relies on its callers having stopped at zero.
std::int32_t SiseHMgr::AskKey() {
  return main_ != nullptr ? main_->OnScreenMessage(owner_, addon::BUS_HISTORY_GET_KEY, 0, 0, nullptr, nullptr) : 0;
}

void SiseHMgr::AnnounceKey(std::int32_t key) {
  main_->OnScreenMessage(owner_, addon::BUS_HISTORY_KEY, 0, key, nullptr, nullptr);
}

void SiseHMgr::GrantKey(std::uint64_t serial) {
  const std::int32_t key = AskKey();
  // Without a key the request stays queued, and a later GetNextRequest can try it again.
  if (key == 0) return;
  // The host may have dropped the request while it was asked.
  _ReqInfo_History* request = queue_.FindBySerial(serial);
  if (request == nullptr) return;
  // Stored before the announcement, so a SiseRequest made during that call already finds the
  // request by its key.
  request->key = key;
  AnnounceKey(key);
}

void SiseHMgr::RequestData(addon::TPloverBaseEx* caller, std::int32_t caller_value,
                            const addon::_header_packet& header, const CandleBodyList* bodies) {
  // A null or empty list is dropped silently: nothing is queued and no key is asked for.
  if (bodies == nullptr || bodies->Count() == 0) return;
  auto request = std::make_unique<_ReqInfo_History>();
  request->caller = caller;
  request->type = addon::BUS_SEND_CHART;
  request->caller_value = caller_value;
  request->header = header;
  // Copied first: the screen's list is read only here, before any call out.
  request->bodies = *bodies;
  std::vector<std::int32_t> acodes;
  for (const addon::_candle_request_body_data& body : request->bodies) {
    acodes.push_back(static_cast<std::int32_t>(winport::little_endian::Load32(body, addon::kBodyAcodeOffset)));
  }
  for (const std::int32_t acode : acodes) {
    if (owner_ != nullptr) owner_->OnScreenMessage(main_, addon::BUS_REQUEST_ACODE, acode, 0, nullptr, nullptr);
  }
  // The queue takes ownership here; from now on the request is reached through its serial number.
  GrantKey(queue_.Add(std::move(request)));
}

bool SiseHMgr::RequestMaster() {
  master_key_ = AskKey();
  if (master_key_ == 0) return false;
  AnnounceKey(master_key_);
  return true;
}

bool SiseHMgr::RequestModify() {
  modify_key_ = AskKey();
  if (modify_key_ == 0) return false;
  // Set before the announcement, because SiseRequest wants both this flag and the matching key
  // before it sends the modify request.
  modify_pending_ = true;
  AnnounceKey(modify_key_);
  return true;
}

void SiseHMgr::GetNextRequest() {
  // The serial is read before GrantKey calls out, so the pointer into the queue is not used
  // afterwards. One call serves one request.
  if (const _ReqInfo_History* waiting = queue_.FirstWaiting()) GrantKey(waiting->serial);
}

// The two single keys are tried before the queue. Their resting values 0 and -1 are not live, so a
// finished master or modify request cannot match again.
int SiseHMgr::SiseRequest(std::int32_t key) {
  if (IsLiveKey(key) && modify_pending_ && key == modify_key_) {
    main_->OnScreenMessage(owner_, addon::BUS_SEND_MODIFY, 0, key, nullptr, nullptr);
    return 1;
  }
  if (IsLiveKey(key) && key == master_key_) {
    main_->OnScreenMessage(owner_, addon::BUS_SEND_MASTER, 0, key, nullptr, nullptr);
    return 1;
  }
  // The local owner keeps the header and bodies alive until the send call returns.
  const std::unique_ptr<_ReqInfo_History> request = queue_.TakeForSending(key);
  if (request == nullptr) return 0;
  main_->OnScreenMessage(owner_, request->type, 0, key, request->header.data(), &request->bodies);
  return 1;
}

int SiseHMgr::SiseUpdate(std::int32_t key, winport::ByteView header, winport::ByteView middles,
                          winport::ByteView data) {
  const auto reply = ReadReplyHeader(header);
  if (!reply) return 0;
  switch (reply->type) {
    case addon::PT_CHART_DATA: return ChartReply(key, middles, reply->middle_count, data);
    case addon::PT_MASTER_DATA: return MasterReply(middles, reply->middle_count, data);
    case addon::PT_MODIFY_DATA: return ModifyReply(middles, reply->middle_count, data);
    default: return 0;
  }
}

int SiseHMgr::ChartReply(std::int32_t key, winport::ByteView middles_bytes, std::int32_t middle_count,
                          winport::ByteView data) {
  const auto middles = ReadMiddleHeaders(middles_bytes, middle_count);
  std::optional<ChartResultList> results;
  // Bad middle headers and bad data both leave `results` empty and so share the failure path
  // below.
  if (middles) results = DecodeChartReply(*middles, data);
  if (!results) {
    // An unreadable reply reaches no screen; its request is done with.
    SiseDeleteReqInfo(key);
    return 0;
  }
  DispatchData(key, *results);
  return 1;
}

void SiseHMgr::DispatchData(std::int32_t key, ChartResultList& results) {
  // If the screen's request is gone, the decoded records are simply freed, and the queue still
  // moves on.
  if (const auto reply_to = queue_.TakeForReply(key, addon::BUS_SEND_CHART)) {
    // The screen gets a pointer to the caller's local list, valid only during this call.
    reply_to->caller->OnScreenMessage(owner_, addon::BUS_CHART_REPLY, reply_to->caller_value, 0, &results, nullptr);
  }
  GetNextRequest();
}

int SiseHMgr::MasterReply(winport::ByteView middles_bytes, std::int32_t middle_count, winport::ByteView data) {
  std::int64_t offset = 0;
  const auto middles = ReadMiddleHeaders(middles_bytes, middle_count);
  // A negative offset doubles as the failure mark: it keeps the loop from starting or going on and
  // selects the error branch below.
  if (!middles || master_ == nullptr) offset = -1;
  for (std::size_t i = 0; offset >= 0 && middles && i < middles->size(); ++i) {
    offset = master_store_.ReadMasterList(*master_, data, offset, (*middles)[i]);
  }
  // Released before the files are written, so the key is free even when the write failure below
  // throws.
  master_key_ = -1;
  // Zero means that no data was consumed, as with a reply of no blocks, and counts as not
  // received.
  if (offset <= 0) {
    StatusText(u8"Master정보를 받지 못했습니다.");
    return 0;
  }
  const winport::FileStatus written = WriteMasterFiles(owner_->data_folder, *master_);
  if (!written.ok()) throw winport::VclException(written.ToString());
  return 1;
}

int SiseHMgr::ModifyReply(winport::ByteView middles_bytes, std::int32_t middle_count, winport::ByteView data) {
  std::int64_t offset = 0;
  const auto middles = ReadMiddleHeaders(middles_bytes, middle_count);
  bool unreadable = !middles.has_value();
  for (std::size_t i = 0; !unreadable && i < middles->size(); ++i) {
    const std::int32_t count = (*middles)[i].count;
    const std::int64_t available = static_cast<std::int64_t>(data.size()) - offset;
    // The division keeps a large count from overflowing the size computed below, which may then be
    // taken from the data without passing its end.
    if (count < 0 || count > available / static_cast<std::int64_t>(kModifyRecordSize)) {
      unreadable = true;
      break;
    }
    const std::int64_t size = static_cast<std::int64_t>(count) * kModifyRecordSize;
    if (!WriteModifyFile(owner_->data_folder, data.sub(static_cast<std::size_t>(offset), size), count).ok()) {
      StatusText(u8"수정주가정보 파일 생성 실패.");
      // This early return skips the release after the loop, so it has to release the key itself.
      modify_key_ = -1;
      return 0;
    }
    offset += size;
  }
  modify_key_ = -1;
  if (unreadable || offset == 0) {
    StatusText(u8"수정주가정보를 받지 못했습니다.");
    return 0;
  }
  return 1;
}

void SiseHMgr::StatusText(const char8_t* text) {
  // The receiver gets a pointer into this local string, so the text is valid only until the call
  // returns.
  std::string message = winport::cp949(text);
  if (owner_ != nullptr) owner_->OnScreenMessage(main_, addon::BUS_STATUS_TEXT, 0, 0, message.data(), nullptr);
}

void SiseHMgr::SiseDelete(addon::TPloverBaseEx* screen) { queue_.DropCaller(screen); }

// Dropping a key also gives the next waiting request its chance, which SiseDelete does not do.
void SiseHMgr::SiseDeleteReqInfo(std::int32_t key) {
  queue_.DropKey(key);
  GetNextRequest();
}

addon::TPloverBaseEx* SiseHMgr::FindCaller(std::int32_t key) const { return queue_.CallerOf(key); }

}  // namespace quotehub
