/*
 * Keeps the outstanding requests by id, from AddRequest until a reply, a timeout or a clearing
 * removes them. Each method takes the mutex itself, and the getters return copies, so no caller
 * holds a reference into the map. AddData collects a download's blocks and restarts the countdown
 * that CheckTimeOut runs down.
 */
#include "gateway/request_table.h"

#include <vector>

#include "gateway/tr_request.h"

#include "winport/base/bytes.h"
#include "winport/base/messages.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

void CRequestDataObList::AddRequest(std::uint16_t id, winport::HWND window, std::int32_t time_out,
                                    std::string file_name) {
  std::lock_guard lock(mutex_);
  // An id already in the table is overwritten, along with the data collected for it. time_out is
  // stored twice: as the full value and as the ticks remaining.
  requests_[id] = CRequestDataOb{id, window, time_out, time_out, std::move(file_name), {}};
}

CRequestDataObList::AddResult CRequestDataObList::AddData(ByteView packet) {
  if (packet.size() < kFirstTrIdOffset + kTrIdField.size) return AddResult::kUnknownRequest;
  const std::uint16_t id = winport::little_endian::Load16(packet, kFirstTrIdOffset);
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  if (it == requests_.end()) return AddResult::kUnknownRequest;
  CRequestDataOb& request = it->second;
  if (request.data.empty()) {
    // The first block is kept whole, since the size field and the TR header are read from it
    // later. Later blocks add only their data.
    request.data.assign(packet.begin(), packet.end());
  } else if (packet.size() > kFirstTrDataOffset) {
    // Only the block that crosses the announced size may pass it.
    const bool sized = request.data.size() >= kFileSizeField.end();
    const std::uint64_t announced = sized ? winport::big_endian::Load32(request.data, kFileSizeField.offset) : 0;
    const std::uint64_t collected = sized ? request.data.size() - kFileSizeField.end() : 0;
    // With 100 bytes announced and 90 collected, a block of 20 is still taken; the next one finds
    // 110 and is refused. Stored data too short to hold the size field counts as 0 of 0, so it is
    // refused as well.
    if (collected >= announced) return AddResult::kPastAnnouncedSize;
    request.data.insert(request.data.end(), packet.begin() + kFirstTrDataOffset, packet.end());
  }
  // A request of 30 ticks that is down to 4 goes back to 30. A refused block does not get this
  // far.
  request.remaining_ticks = request.time_out;
  return AddResult::kAdded;
}

winport::HWND CRequestDataObList::GetReqWnd(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  return it == requests_.end() ? 0 : it->second.window;
}

std::optional<Bytes> CRequestDataObList::GetReqData(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  // An unknown id and a request without data yet look the same to the caller.
  if (it == requests_.end() || it->second.data.empty()) return std::nullopt;
  return it->second.data;
}

std::string CRequestDataObList::GetReqFileName(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  return it == requests_.end() ? std::string() : it->second.file_name;
}

bool CRequestDataObList::CheckTimeOut(bool all, winport::HWND sender) {
  std::vector<std::pair<std::uint16_t, winport::HWND>> expired;
  {
    std::lock_guard lock(mutex_);
    for (auto it = requests_.begin(); it != requests_.end();) {
      CRequestDataOb& request = it->second;
      bool expires = false;
      // A time_out of kNeverTimesOut or more is exempt, even when all is set. For the others one
      // call is one tick: a value of 3 expires on the third call without data.
      if (request.time_out < kNeverTimesOut) {
        --request.remaining_ticks;
        expires = request.remaining_ticks <= 0 || all;
      }
      if (expires && winport::IsWindow(request.window)) {
        expired.emplace_back(request.id, request.window);
        it = requests_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The windows are told outside the lock: their handlers may use the table.
  for (const auto& [id, window] : expired) {
    const std::string text =
        winport::Format(u8"MajorMinorID = %x의 트랜이 TimeOut입니다.", id);
    TrHeader header;
    // This kind makes SplitTrReply treat the text as a message only, with no data blocks.
    header.kind = kTypeErrorText;
    header.tr_code.fill(0);
    header.data_length = static_cast<int>(text.size());
    auto header_bytes = EncodeTrHeader(header);
    // The id goes into the encoded bytes directly, in the little-endian form that AddData reads.
    winport::little_endian::Store16(header_bytes, kTrIdField.offset, id);
    Bytes reply(header_bytes.begin(), header_bytes.end());
    reply.insert(reply.end(), text.begin(), text.end());
    winport::COPYDATASTRUCT block;
    block.dwData = 0;
    block.cbData = static_cast<winport::DWORD>(reply.size());
    block.lpData = reply.data();
    winport::SendMessage(window, winport::WM_COPYDATA, static_cast<winport::WPARAM>(sender),
                         reinterpret_cast<winport::LPARAM>(&block));
  }
  return !expired.empty();
}

bool CRequestDataObList::RemoveRequest(std::uint16_t id) {
  std::lock_guard lock(mutex_);
  // False when the id is not in the table, so removing twice does no harm.
  return requests_.erase(id) > 0;
}

void CRequestDataObList::RemoveAllRequests() {
  std::lock_guard lock(mutex_);
  // No window is told, unlike in CheckTimeOut.
  requests_.clear();
}

std::size_t CRequestDataObList::size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

}  // namespace bootline
