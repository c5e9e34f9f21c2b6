/*
 * Carries TRs from a requesting window to the gateway and the replies back. PackTrRequests stores
 * each descriptor in pending_ and sends the block to the login window as UM_TRSEND; OnTrSend then
 * enters the ids in requests_, lets BuildBody encipher the data and passes the packet to send_.
 * OnCopyData finds the descriptor by the reply's id, drops it and sends the split reply on. Both
 * tables are keyed by that id, so a new request replaces a pending one with the same id.
 */
#include "gateway/tr_router.h"

#include <algorithm>
#include <cstring>

#include "gateway/logon.h"
#include "gateway/reply_splitter.h"
#include "winport/base/bytes.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

using namespace winport;

namespace {

// The file name of a file request: the zero-terminated text at offset 9 of
// the first TR's data.
constexpr std::size_t kFileNameOffset = kFirstTrDataOffset + 9;

std::string FileNameOf(const Bytes& packet) {
  // The size test comes first: it keeps the read of packet[3] and the subtraction below in range.
  if (packet.size() <= kFileNameOffset || packet[3] != static_cast<std::uint8_t>(kSubTypeFileData)) return {};
  return std::string(FieldText(packet, Field{kFileNameOffset, packet.size() - kFileNameOffset}));
}

}  // namespace

void CTrRequestMap::AddTr(std::uint16_t id, CTrRequestItem item) {
  std::lock_guard lock(mutex_);
  items_[id] = std::move(item);
}

bool CTrRequestMap::RemoveTr(std::uint16_t id) {
  std::lock_guard lock(mutex_);
  return items_.erase(id) > 0;
}

void CTrRequestMap::RemoveAllTr() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

// Hands out a copy, so OnCopyData can go on using the descriptor after it has removed the entry.
std::optional<CTrRequestItem> CTrRequestMap::FindTr(std::uint16_t id) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(id);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

std::size_t CTrRequestMap::size() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

Bytes PacketForViewer(ByteView packet) {
  Bytes copy(packet.begin(), packet.end());
  for (std::size_t offset = kGwHeaderSize; offset < copy.size();) {
    const std::optional<TrHeader> tr = DecodeTrHeader(ByteView(copy).subspan(offset));
    if (!tr) break;
    // A decoded header proves that kTrHeaderSize bytes are there, so the subtraction cannot wrap.
    // A length that runs past the end is cut to what is left, which also ends the walk.
    const std::size_t data_length =
        std::min(static_cast<std::size_t>(tr->data_length), copy.size() - offset - kTrHeaderSize);
    // The span points into the copy, so blanking never changes the packet that is sent.
    const std::span<std::uint8_t> data(copy.data() + offset + kTrHeaderSize, data_length);
    if (std::memcmp(tr->tr_code.data(), kLogonTrCode, tr->tr_code.size()) == 0) BlankLogonPassword(data);
    offset += kTrHeaderSize + data_length;
  }
  return copy;
}

TrRouter::TrRouter(CRequestDataObList& requests, const CommsDebugLink& debug, const SessionCipher& cipher)
    : requests_(requests), debug_(debug), cipher_(cipher) {}

int TrRouter::PackTrRequests(HWND requester, std::vector<TrRequest> requests, bool compress, bool file_request) {
  TrSendRecord record;
  record.requester = requester;
  // Ids, time-outs and packet are all taken before the loop further down moves the requests away.
  for (const TrRequest& request : requests) {
    record.ids.push_back(request.MajorMinorId());
    record.time_outs.push_back(request.time_out);
  }
  record.packet = EncodeTrRequestPacket(requests, compress, file_request);
  for (TrRequest& request : requests) {
    if (IsWindow(requester)) SendMessage(requester, UM_TRSENDING);
    // The id is read before the move, and the descriptor is stored before the block is sent, so
    // that even a quick reply finds it.
    const std::uint16_t id = request.MajorMinorId();
    pending_.AddTr(id, CTrRequestItem{requester, std::move(request)});
  }
  const int result = SendTrBlock(record);
  // OnTrSend gives this result before it touches requests_, so only pending_ has to be undone.
  if (result == kTrNotConnected) {
    for (std::uint16_t id : record.ids) pending_.RemoveTr(id);
  }
  return result;
}

int TrRouter::SendTrBlock(const TrSendRecord& record) {
  if (!ready_to_send_) return kTrNotConnected;
  // SendMessage returns only after the handler has run, so passing the address of the caller's
  // record is enough.
  return static_cast<int>(SendMessage(login_window_, UM_TRSEND, 0, reinterpret_cast<LPARAM>(&record)));
}

// Used where no reply will come, so that neither table keeps an entry waiting for one.
void TrRouter::RemoveRequests(const TrSendRecord& record) {
  for (std::uint16_t id : record.ids) {
    requests_.RemoveRequest(id);
    pending_.RemoveTr(id);
  }
}

// Builds a new body instead of changing the old one in place, because enciphering may change the
// length of each TR's data. One bad TR gives up the whole packet.
std::optional<Bytes> TrRouter::BuildBody(ByteView packet) const {
  const bool encryption = cipher_.encryption_on();
  Bytes body;
  for (std::size_t offset = kGwHeaderSize; offset < packet.size();) {
    const ByteView rest = packet.subspan(offset);
    std::optional<TrHeader> tr = DecodeTrHeader(rest);
    // Ten announced data bytes with only eight left after the header end here, before subspan
    // would reach past the packet.
    if (!tr || static_cast<std::size_t>(tr->data_length) > rest.size() - kTrHeaderSize) return std::nullopt;
    const ByteView data = rest.subspan(kTrHeaderSize, static_cast<std::size_t>(tr->data_length));
    Bytes sent_data(data.begin(), data.end());
    if ((tr->tr_flags & kTrEnciphered) && encryption) {
      std::optional<Bytes> enciphered = cipher_.Encipher(data);
      // An empty result counts as a failure too, so a TR marked as enciphered never goes out
      // without data.
      if (!enciphered || enciphered->empty()) return std::nullopt;
      sent_data = std::move(*enciphered);
    } else {
      // The data stays clear here, so the header must not announce it as enciphered.
      tr->tr_flags &= static_cast<std::uint8_t>(~kTrEnciphered);
    }
    tr->data_length = static_cast<int>(sent_data.size());
    const auto header = EncodeTrHeader(*tr);
    body.insert(body.end(), header.begin(), header.end());
    body.insert(body.end(), sent_data.begin(), sent_data.end());
    // Steps by the length read, not the length sent: 10 bytes that encipher to 16 still advance
    // the input by 36 + 10 = 46.
    offset += kTrHeaderSize + data.size();
  }
  return body;
}

int TrRouter::OnTrSend(WPARAM wParam, const TrSendRecord& record) {
  if (!ready_to_send_) return kTrNotConnected;
  // A low word of 1 only shows the packet in the viewer, tagged with the high word; nothing is
  // registered or sent.
  if (LOWORD(wParam) == 1) {
    debug_.SendData(HIWORD(wParam), PacketForViewer(record.packet));
    return kTrSent;
  }
  const std::string file_name = FileNameOf(record.packet);
  // Registered before sending, so that the socket's worker finds the window as soon as a reply
  // arrives. ids and time_outs run in parallel and need the same length.
  for (std::size_t i = 0; i < record.ids.size(); ++i) {
    requests_.AddRequest(record.ids[i], record.requester, record.time_outs[i], file_name);
  }
  // The packet stays here when the switch is false, so its entries are dropped at once, yet the
  // caller still gets kTrSent.
  if (!settings_.data_no_send) {
    debug_.SendData(kDebugOutgoingPacket, PacketForViewer(record.packet));
    RemoveRequests(record);
    return kTrSent;
  }
  if (debug_.linked()) {
    debug_.SendData(kDebugOutgoingPacket, PacketForViewer(record.packet));
    if (settings_.readsize_dsp) debug_.Log(Format("Send Ok.. DataLen=[%zu]", record.packet.size()));
  }
  // A packet without a full header gives no body and ends as an error, so the header copy further
  // down has enough bytes.
  const std::optional<Bytes> body = record.packet.size() >= kGwHeaderSize ? BuildBody(record.packet) : std::nullopt;
  if (!body || body->size() > static_cast<std::size_t>(kMaxGwLen)) {
    // A request that cannot be enciphered is not sent in clear, and the
    // caller hears that it was not sent.
    debug_.Log(cp949(u8"데이터 송신 에러!!!.... (암호화 실패)"));
    RemoveRequests(record);
    return kTrSendError;
  }
  Bytes out(record.packet.begin(), record.packet.begin() + kGwHeaderSize);
  // The body may have grown in enciphering, so the copied header needs the new length.
  PutDigits(out, kGwLenField, static_cast<std::int64_t>(body->size()));
  out[4] &= static_cast<std::uint8_t>(~kGwMoreParts);
  out.insert(out.end(), body->begin(), body->end());
  // Without a sender the result is -1, which no packet size equals, so it is handled as a short
  // send.
  const int sent = send_ ? send_(out) : -1;
  if (sent != static_cast<int>(out.size())) {
    debug_.Log(cp949(u8"데이터 송신 에러!!!...."));
    return kTrSendError;
  }
  return kTrSent;
}

LRESULT TrRouter::OnCopyData(const COPYDATASTRUCT& block) {
  // Blocks with another dwData are not read as replies and return 1; a reply returns 0 whether it
  // is delivered or dropped.
  if (block.dwData != 0) return 1;
  const ByteView reply(static_cast<const std::uint8_t*>(block.lpData), block.cbData);
  const std::optional<TrHeader> header = DecodeTrHeader(reply);
  if (!header) return 0;
  const std::uint16_t id = header->MajorMinorId();
  const std::optional<CTrRequestItem> item = pending_.FindTr(id);
  if (!item) return 0;
  const TrRequest& descriptor = item->descriptor;
  // A request without a requester falls back to the window of its first output block.
  const HWND requester = item->requester != 0 || descriptor.block_windows.empty()
                             ? item->requester
                             : descriptor.block_windows.front();
  std::optional<TrReplySplit> split = SplitTrReply(reply, descriptor);
  // Removed before any delivery: a window may send a new request with the same id while it handles
  // its message, and removing later would delete that new entry.
  pending_.RemoveTr(id);
  if (!split) {
    debug_.Log(Format("<<<====VQComms reply of id %x unreadable>>>", id));
    return 0;
  }
  if (split->message && IsWindow(requester)) {
    // Receivers get pointers into `split`, which ends with this call, so they must copy what they
    // want to keep.
    SendMessage(requester, UM_TRMSG, 0, reinterpret_cast<LPARAM>(&*split->message));
  }
  for (TrBlockDelivery& delivery : split->blocks) {
    SendMessage(descriptor.block_windows[delivery.block], UM_TRDATA, delivery.wParam,
                reinterpret_cast<LPARAM>(&delivery.info));
  }
  if (!split->unreadable.empty()) debug_.Log("<<<====VQComms " + split->unreadable + ">>>");
  // Sent last, when the message and all blocks have been handled.
  if (split->done && IsWindow(requester)) SendMessage(requester, UM_TRDONE);
  return 0;
}

}  // namespace bootline
