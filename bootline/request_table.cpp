#include "bootline/request_table.h"

namespace bootline {

void CRequestDataObList::AddRequest(std::uint16_t id, winport::HWND window, std::int16_t time_out,
                                    std::string file_name) {
  std::lock_guard lock(mutex_);
  requests_[id] = CRequestDataOb{id, window, time_out, time_out, std::move(file_name), {}};
}

std::uint16_t CRequestDataObList::AddData(ByteView packet) {
  // The request id sits in the first TR header, bytes 4-5 (packet offset 16).
  constexpr std::size_t kIdOffset = kGwHeaderSize + 4;
  if (packet.size() < kIdOffset + 2) return 0;
  const auto id = static_cast<std::uint16_t>(packet[kIdOffset] | (packet[kIdOffset + 1] << 8));
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  if (it == requests_.end()) return 0;
  CRequestDataOb& request = it->second;
  if (request.data.empty()) {
    request.data.assign(packet.begin(), packet.end());
  } else if (packet.size() > kFirstTrDataOffset) {
    request.data.insert(request.data.end(), packet.begin() + kFirstTrDataOffset, packet.end());
  }
  request.remaining_ticks = request.time_out;
  return id;
}

winport::HWND CRequestDataObList::GetReqWnd(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  return it == requests_.end() ? 0 : it->second.window;
}

std::optional<Bytes> CRequestDataObList::GetReqData(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  if (it == requests_.end() || it->second.data.empty()) return std::nullopt;
  return it->second.data;
}

std::string CRequestDataObList::GetReqFileName(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  auto it = requests_.find(id);
  return it == requests_.end() ? std::string() : it->second.file_name;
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
