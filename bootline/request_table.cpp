/*
 * Keeps the table of requests that wait for a reply, keyed by a 16-bit id. AddRequest enters a
 * request, AddData joins the packets of its reply and restarts its countdown, and the getters hand
 * out copies of what was collected. CheckTimeOut counts the entries down, takes out those that
 * expire and sends their windows an error text in place of a reply. Every method holds mutex_
 * while it touches the table.
 */
#include "bootline/request_table.h"

#include <vector>

#include "bootline/tr_request.h"

#include "winport/messages.h"
#include "winport/text.h"
#include "winport/window.h"

namespace bootline {

void CRequestDataObList::AddRequest(std::uint16_t id, winport::HWND window, std::int32_t time_out,
                                    std::string file_name) {
  std::lock_guard lock(mutex_);
  // An entry already under this id is replaced, along with the data it had collected. The second
  // time_out is the countdown, which starts full.
  requests_[id] = CRequestDataOb{id, window, time_out, time_out, std::move(file_name), {}};
}

CRequestDataObList::AddResult CRequestDataObList::AddData(ByteView packet) {
  // The request id sits in the first TR header, bytes 4-5 (packet offset 16).
  constexpr std::size_t kIdOffset = kGwHeaderSize + 4;
  constexpr std::size_t kDataOffset = kFirstTrDataOffset + 4;  // after the size field
  if (packet.size() < kIdOffset + 2) return AddResult::kUnknownRequest;
  // The low byte comes first: 0x34, 0x12 give id 0x1234.
  const auto id = static_cast<std::uint16_t>(packet[kIdOffset] | (packet[kIdOffset + 1] << 8));
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  if (it == requests_.end()) return AddResult::kUnknownRequest;
  CRequestDataOb& request = it->second;
  if (request.data.empty()) {
    // The first packet is kept whole, headers included; later ones add only their bytes from
    // kFirstTrDataOffset on, so the result reads as one long packet.
    request.data.assign(packet.begin(), packet.end());
  } else if (packet.size() > kFirstTrDataOffset) {
    // Only the block that crosses the announced size may pass it.
    const bool sized = request.data.size() >= kDataOffset;
    // The size comes from the first packet, high byte first. With 100 announced and 90 collected,
    // a block of 50 is still added and makes 140; the next one is refused. A first packet too
    // short to hold the size field counts as 0 announced, so nothing can follow it.
    const std::uint64_t announced = sized ? ReadBigEndian32(ByteView(request.data).subspan(kFirstTrDataOffset, 4)) : 0;
    const std::uint64_t collected = sized ? request.data.size() - kDataOffset : 0;
    if (collected >= announced) return AddResult::kPastAnnouncedSize;
    request.data.insert(request.data.end(), packet.begin() + kFirstTrDataOffset, packet.end());
  }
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
  // A request still without data looks the same to the caller as an unknown id.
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
      if (request.time_out < kNeverTimesOut) {
        // Time is counted in calls of this method: a time_out of 3 expires on the third call. With
        // all set the first call is enough, but entries at kNeverTimesOut or above are exempt even
        // then.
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
    header.kind = kTypeErrorText;
    // Splits the id the way AddData joins it: 0x1234 gives major 0x34 and minor 0x12.
    header.major_id = static_cast<std::uint8_t>(id & 0xFF);
    header.minor_id = static_cast<std::uint8_t>(id >> 8);
    header.tr_code.fill(0);
    header.data_length = static_cast<int>(text.size());
    const auto header_bytes = EncodeTrHeader(header);
    Bytes reply(header_bytes.begin(), header_bytes.end());
    reply.insert(reply.end(), text.begin(), text.end());
    winport::COPYDATASTRUCT block;
    block.dwData = 0;
    block.cbData = static_cast<winport::DWORD>(reply.size());
    block.lpData = reply.data();
    // The block points into reply, which lives only for this pass of the loop, so the message has
    // to be sent and not posted.
    winport::SendMessage(window, winport::WM_COPYDATA, static_cast<winport::WPARAM>(sender),
                         reinterpret_cast<winport::LPARAM>(&block));
  }
  return !expired.empty();
}

bool CRequestDataObList::RemoveRequest(std::uint16_t id) {
  std::lock_guard lock(mutex_);
  return requests_.erase(id) > 0;
}

void CRequestDataObList::RemoveAllRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

std::size_t CRequestDataObList::size() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

}  // namespace bootline
