// The table of requests waiting for the gateway's answer (the login window's
// m_RequestDataObList).
//
// The router adds an entry when it sends a TR; the gateway socket's worker
// looks up the requesting window by the request id, collects the blocks of a
// downloaded file in the entry and removes the entry once the reply has been
// delivered.  Both threads use the table, so every operation takes the
// table's own lock and hands out copies, never references into the table.
#ifndef BOOTLINE_GATEWAY_REQUEST_TABLE_H_
#define BOOTLINE_GATEWAY_REQUEST_TABLE_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "gateway/gateway_packet.h"
#include "winport/base/types.h"

namespace bootline {

class CRequestDataObList {
 public:
  // Adds the request, replacing an entry with the same id.  `file_name` is
  // the requested file of a download request, empty otherwise.
  void AddRequest(std::uint16_t id, winport::HWND window, std::int32_t time_out,
                  std::string file_name = {});

  enum class AddResult { kAdded, kUnknownRequest, kPastAnnouncedSize };
  // Collects one joined file-data packet for the request named by its TR
  // header (packet offset 16): the first is kept whole, headers included;
  // later ones add the bytes after their two headers.  The first packet's
  // size field (offset 48, big-endian) caps the download: once the data after
  // that field has reached the size, a packet that brings more is refused
  // and nothing of it is kept.  Only the block that crosses the size may run
  // past it; a first packet without the field caps the download at nothing.
  AddResult AddData(ByteView packet);

  // The requesting window, 0 when the id is unknown.
  winport::HWND GetReqWnd(std::uint16_t id) const;
  // The file data collected so far (nothing when there is none).
  std::optional<Bytes> GetReqData(std::uint16_t id) const;
  std::string GetReqFileName(std::uint16_t id) const;

  // Counts one tick down for every entry that can time out (below 10000);
  // an entry whose count reaches 0, or every entry when `all` is set, is
  // expired: its requesting window gets a WM_COPYDATA from `sender` holding a
  // TR header of kind 'E' and the time-out text, and the entry is removed.
  // True when any entry expired.
  bool CheckTimeOut(bool all, winport::HWND sender);

  bool RemoveRequest(std::uint16_t id);
  void RemoveAllRequests();
  std::size_t size() const;

 private:
  struct CRequestDataOb {
    std::uint16_t id = 0;
    winport::HWND window = 0;
    std::int32_t time_out = 0;
    std::int32_t remaining_ticks = 0;
    std::string file_name;
    Bytes data;
  };

  mutable std::mutex mutex_;
  std::map<std::uint16_t, CRequestDataOb> requests_;
};

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_REQUEST_TABLE_H_
