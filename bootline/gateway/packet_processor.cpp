/*
 * Takes each framed packet through answering, inflating and joining, then acts on the joined block
 * by its sub type. TR blocks go to the window the request table names for their id, while file
 * blocks are collected in that table until the last one triggers the install. frame_buf_ carries a
 * block from part to part, and new_file_ carries a file from block to block. A step that returns
 * false has already logged and reported the close, so its callers just pass the false on.
 */
#include "gateway/packet_processor.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "app/picture_format.h"
#include "install/file_download.h"
#include "winport/base/messages.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace bootline {

using namespace winport;

namespace {


void CopyDataTo(HWND window, HWND sender, ByteView bytes) {
  // A reply may outlive the window that asked for it; it is then dropped without an error.
  if (!IsWindow(window)) return;
  COPYDATASTRUCT block;
  block.dwData = 0;
  block.cbData = static_cast<DWORD>(bytes.size());
  block.lpData = bytes.data();
  // SendMessage returns only after the window has handled the message, so a block on the stack
  // pointing at borrowed bytes is enough.
  SendMessage(window, WM_COPYDATA, static_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&block));
}

std::string Picture(std::string_view picture, std::int64_t value) {
  return TrimLeft(FormatPicture(picture, std::to_string(value)));
}

}  // namespace

std::string HeaderFaultLine(GwHeaderFault fault, int announced_length) {
  if (fault == GwHeaderFault::kLead) {
    return cp949(u8"<<<정상적인 Gateway Header가 아니다 Buf[0] != GWH_FICH) Buf[1] != GWH_FICH...!!!>>>");
  }
  // The limit shown is for the whole packet, header included, while GWLen counts the body alone.
  // An announced length of -1 means the field was not a number.
  return Format(u8"<<<====VQComms 수신 데이터 포맷 이상발생 수신 최대 Packet사이즈 초과(%d), GWLen=[%d]",
                static_cast<int>(kGwHeaderSize) + kMaxGwLen, announced_length);
}

PacketProcessor::PacketProcessor(GatewayOwner& owner, Link& link)
    : owner_(owner), link_(link) {}

// spare_buffer_ is left as it is: it only lends its memory to the next inflate, which sets its
// size anew.
void PacketProcessor::Reset() {
  frame_buf_.clear();
  new_file_ = true;
  block_starts_file_ = false;
  file_size_known_ = false;
  file_size_ = 0;
  file_bytes_done_ = 0;
  file_received_ = 0;
  files_to_download_ = 0;
  files_done_ = 0;
}

bool PacketProcessor::EndConnection(const std::string& line) {
  owner_.DebugLink().Log(line);
  link_.ReportClosed();
  return false;
}

void PacketProcessor::LogBytes(DWORD kind, ByteView bytes) const {
  owner_.DebugLink().SendData(kind, bytes);
}

// One packet, as a list of steps: read its header, answer what the gateway
// asks of it, inflate its body, join it to the parts before it, and once the
// last part is in, handle the whole.
bool PacketProcessor::Process(Bytes packet) {
  const std::optional<GwHeader> header = ReadHeader(packet);
  if (!header) return false;
  // The answers are built from the packet as it arrived, so this comes before InflateBody rewrites
  // the body and the length field.
  if (!AnswerControl(*header, packet)) return false;
  if ((header->flags & kGwCompressed) && !InflateBody(*header, packet)) return false;
  // Tested after AnswerControl, so a stop that asks for an acknowledgement still gets one.
  if (header->flags & kGwSessionStop) {
    return EndConnection(cp949(u8"<<<++++++ Gateway 세션 종료 수신 ++++!!!>>>"));
  }
  const bool file_data = header->sub_type == kSubTypeFileData;
  if (!Join(std::move(packet), file_data)) return false;
  if (file_data) CountFileBytes();
  bool alive = true;
  if (!(header->flags & kGwMoreParts)) {
    Bytes joined;
    // The swap empties frame_buf_ before the block is handled, so the next packet starts a new
    // block whatever the outcome.
    joined.swap(frame_buf_);
    // The finished block moves into the base that CountFileBytes adds the file's next block to.
    if (file_data) file_bytes_done_ = file_received_;
    alive = HandleJoined(joined);
    spare_buffer_ = std::move(joined);
  }
  if (file_data && alive) ShowFileProgress();
  return alive;
}

std::optional<GwHeader> PacketProcessor::ReadHeader(const Bytes& packet) {
  GwHeaderFault fault = GwHeaderFault::kNone;
  std::optional<GwHeader> header = DecodeGwHeader(packet, &fault);
  // The packet must be exactly as long as its header says. A mismatch is reported as a length
  // fault although the header itself decoded. Later steps rely on this check when they skip
  // kGwHeaderSize bytes without testing again.
  if (!header || packet.size() != kGwHeaderSize + static_cast<std::size_t>(header->body_length)) {
    const auto announced = static_cast<int>(ReadDigitField(packet, kGwLenField).value_or(-1));
    EndConnection(HeaderFaultLine(header ? GwHeaderFault::kLength : fault, announced));
    return std::nullopt;
  }
  return header;
}

bool PacketProcessor::AnswerControl(const GwHeader& header, const Bytes& packet) {
  const ByteView body = ByteView(packet).subspan(kGwHeaderSize);
  switch (header.type) {
    case kTypeAck:
      owner_.DebugLink().Log(cp949(u8"<<<++++++ Socket ACK Data 수신 ++++!!!>>>"));
      break;
    case kTypeErrorText:
      owner_.DebugLink().Log(AsText(body));
      break;
    case kTypeNak:
      // A NAK returns here, so an acknowledgement flag on it is not answered. The other types go
      // on, and their bodies still reach Join.
      return EndConnection(cp949(u8"<<<++++++ Socket NAK Data 수신 ++++!!!>>>"));
    case kTypePoll:
      link_.Send(PollAnswer(packet));
      break;
    default:
      break;
  }
  if (header.flags & kGwAckWanted) link_.Send(Acknowledgement(packet));
  return true;
}

bool PacketProcessor::InflateBody(const GwHeader& header, Bytes& packet) {
  // Inflated straight behind a copy of the header, into the buffer of a
  // packet handled before: no copy of the body and, once the buffer has its
  // full size, no clearing of it.
  Bytes inflated_packet = std::move(spare_buffer_);
  inflated_packet.resize(kGwHeaderSize + kWorkBufferSize);
  const ByteView body = ByteView(packet).subspan(kGwHeaderSize);
  // In and out value for uncompress: the room available before the call, the inflated size after
  // it. A body that needs more than kWorkBufferSize fails with a code other than Z_OK.
  uLongf inflated = static_cast<uLongf>(kWorkBufferSize);
  const int rc =
      uncompress(inflated_packet.data() + kGwHeaderSize, &inflated, body.data(), static_cast<uLong>(body.size()));
  if (rc != Z_OK) {
    return EndConnection(Format("<<<====VQComms uncompress error rc=[%d], GWLen=[%d]>>>", rc, header.body_length));
  }
  std::copy_n(packet.begin(), kGwHeaderSize, inflated_packet.begin());
  inflated_packet.resize(kGwHeaderSize + inflated);
  // The copied header still announces the compressed length. It is rewritten to match the body
  // that now follows.
  PutDigits(inflated_packet, kGwLenField, static_cast<std::int64_t>(inflated));
  packet.swap(inflated_packet);
  return true;
}

bool PacketProcessor::Join(Bytes packet, bool file_data) {
  // The first part is kept whole, later parts add their bodies.
  if (frame_buf_.empty()) {
    // The joined block keeps the first part's header, whose length field covers that part only.
    // Code working on the block must go by its size instead.
    frame_buf_ = std::move(packet);
    // Only a block's first part can start a file: later parts carry body
    // bytes where the first part had the size field.
    block_starts_file_ = file_data && new_file_;
    // file_received_ needs no reset here, since CountFileBytes computes it afresh from
    // file_bytes_done_ for each part.
    if (block_starts_file_) {
      file_size_known_ = false;
      file_size_ = 0;
      file_bytes_done_ = 0;
    }
  } else {
    frame_buf_.insert(frame_buf_.end(), packet.begin() + kGwHeaderSize, packet.end());
  }
  // Checked after every part, so the block cannot grow on without end. Bodies of 65000 and 536
  // bytes join to exactly 65536 and pass; one more byte ends the connection.
  if (frame_buf_.size() - kGwHeaderSize > kWorkBufferSize) {
    const std::size_t joined = frame_buf_.size() - kGwHeaderSize;
    frame_buf_.clear();
    return EndConnection(Format("<<<====VQComms joined packet too long [%zu]>>>", joined));
  }
  return true;
}

void PacketProcessor::CountFileBytes() {
  // The size may come cut over several parts: it is read once the joined
  // block holds it.
  if (block_starts_file_ && !file_size_known_ && frame_buf_.size() >= kFileSizeField.end()) {
    file_size_ = big_endian::Load32(frame_buf_, kFileSizeField.offset);
    file_size_known_ = true;
    if (file_size_ > 0 && owner_.ProgressEnabled() && !owner_.ProgressRunning()) owner_.StartProgress();
  }
  // Only a file's first block has the four size bytes in front of its data. The count is taken
  // from the whole joined block, not added per part: with 1000 bytes from finished blocks and 500
  // data bytes joined so far, the result is 1500.
  const std::size_t headers = kFirstTrDataOffset + (block_starts_file_ ? 4 : 0);
  file_received_ = file_bytes_done_ + (frame_buf_.size() > headers ? frame_buf_.size() - headers : 0);
}

bool PacketProcessor::HandleJoined(const Bytes& packet) {
  const ByteView body = ByteView(packet).subspan(kGwHeaderSize);
  // Byte 3 of the joined block is the sub type from the first part's header.
  switch (static_cast<char>(packet[3])) {
    case kSubTypeNotice:
      owner_.DebugLink().Log(AsText(body));
      return true;
    case kSubTypeLogOnly:
      LogBytes(kDebugIncomingLogged, packet);
      return true;
    case kSubTypeTr: {
      // The first TR block alone decides how the whole packet is logged; WalkTrBlocks still looks
      // at each block's own kind.
      const bool skipped_first = !body.empty() && body[0] == static_cast<std::uint8_t>(kTrKindSkipped);
      LogBytes(skipped_first ? kDebugIncomingLogged : kDebugIncomingTr, packet);
      return WalkTrBlocks(packet);
    }
    case kSubTypeFileData:
      return HandleFileData(packet);
    default:
      return true;
  }
}

bool PacketProcessor::WalkTrBlocks(const Bytes& packet) {
  for (std::size_t offset = kGwHeaderSize; offset < packet.size();) {
    const ByteView rest = ByteView(packet).subspan(offset);
    const std::optional<TrHeader> tr = DecodeTrHeader(rest);
    if (!tr) {
      return EndConnection(Format("<<<====VQComms TR header unreadable at [%zu]>>>", offset));
    }
    const auto data_length = static_cast<std::size_t>(tr->data_length);
    // The cast to an unsigned type turns a negative length into a huge one, so this test refuses
    // it too. Passing it also guarantees that offset never steps beyond the packet.
    if (data_length > rest.size() - kTrHeaderSize) {
      return EndConnection(Format("<<<====VQComms TR data length [%zu] past the packet [%zu]>>>", data_length,
                                  rest.size() - kTrHeaderSize));
    }
    const ByteView block = rest.first(kTrHeaderSize + data_length);
    const ByteView data = block.subspan(kTrHeaderSize);
    if (tr->kind == kTrKindKeyExchange) {
      // A false here drops the remaining blocks of the packet, but the connection stays open.
      if (!owner_.OnKeyReply(*tr, data)) break;
    } else if (tr->kind != kTrKindSkipped) {
      const std::uint16_t id = tr->MajorMinorId();
      const HWND window = owner_.RequestTable().GetReqWnd(id);
      if ((tr->tr_flags & kTrEnciphered) && owner_.EncryptionOn()) {
        const std::optional<Bytes> plain = owner_.DecipherTrData(data);
        if (!plain || plain->size() > kWorkBufferSize) {
          owner_.PostMessageBox(cp949(u8"복호화 에러..."));
          break;
        }
        // The window reads the length from the TR header, so the copy gets the size of the
        // deciphered data. The other header fields pass on unchanged.
        Bytes delivered(block.begin(), block.begin() + kTrHeaderSize);
        PutDigits(delivered, kTrDataLengthField, static_cast<std::int64_t>(plain->size()));
        delivered.insert(delivered.end(), plain->begin(), plain->end());
        CopyDataTo(window, owner_.LoginWindow(), delivered);
      } else {
        CopyDataTo(window, owner_.LoginWindow(), block);
      }
      // One reply completes a request, even if its window was gone. The lookup of the window
      // therefore has to come first.
      owner_.RequestTable().RemoveRequest(id);
    }
    offset += kTrHeaderSize + data_length;
  }
  return true;
}

bool PacketProcessor::HandleFileData(const Bytes& packet) {
  if (packet.size() < kFirstTrDataOffset) {
    return EndConnection(Format("<<<====VQComms file data block too short [%zu]>>>", packet.size()));
  }
  if (block_starts_file_ && !file_size_known_) {
    return EndConnection(Format("<<<====VQComms file data without its size, length=[%zu]>>>", packet.size()));
  }
  CRequestDataObList& table = owner_.RequestTable();
  const std::uint8_t tr_flags = packet[kGwHeaderSize + 1];
  const std::uint16_t id = little_endian::Load16(packet, kFirstTrIdOffset);
  // A block of headers alone adds nothing but may still carry the last-block flag. An unknown id
  // is not an error here; it shows up below, when no data is found for it.
  if (packet.size() > kFirstTrDataOffset &&
      table.AddData(packet) == CRequestDataObList::AddResult::kPastAnnouncedSize) {
    return EndConnection(Format("<<<====VQComms file data past its announced size, nMajorMinorID = %d>>>", id));
  }
  if (!(tr_flags & kTrLastBlock)) {
    // The next block then continues this file, and its first data bytes are not taken for a size.
    if (tr_flags & kTrSameFileNext) new_file_ = false;
    return true;
  }
  // This is a copy, so the install works on it without holding the table's lock and it survives
  // RemoveRequest.
  const std::optional<Bytes> data = table.GetReqData(id);
  if (!data || data->size() < kFileSizeField.end()) {
    owner_.DebugLink().Log(
        Format(u8"BP로부터 받은 데이타를 m_RequestDataObList에서 꺼냄 m_pFrameBuf 없음, nMajorMinorID = %d",
               id));
    return true;
  }
  // The collected data starts with the first block's gateway header, TR header and size field; the
  // file's own bytes begin after them.
  InstallDownloadedFile(table.GetReqFileName(id), ByteView(*data).subspan(kFileSizeField.end()), owner_);

  // The requester hears of the completion through its own TR header with an
  // empty data length.
  Bytes done(data->begin() + kGwHeaderSize, data->begin() + kFirstTrDataOffset);
  PutDigits(done, kTrDataLengthField, 0);
  CopyDataTo(table.GetReqWnd(id), owner_.LoginWindow(), done);
  table.RemoveRequest(id);
  new_file_ = true;
  // Signalled last: by now the install step has returned, the requester has been told and the
  // request is gone.
  owner_.SignalDownloadComplete();
  return true;
}

void PacketProcessor::ShowFileProgress() {
  if (!owner_.ProgressRunning()) return;
  // Each counter is read once, so the bar and the texts agree even if the user interface thread
  // changes it meanwhile.
  const int total = files_to_download_;
  const int done = files_done_;
  // Whole percent, rounded down: 3 of 8 files give 37.
  owner_.SetOverallPos(total > 0 ? done * 100 / total : 100);
  owner_.SetProgressText(0, Picture("Z,ZZ9", done));
  owner_.SetProgressText(1, Picture("Z,ZZ9", total));
  owner_.SetProgressText(2, Picture("ZZ,ZZZ,ZZ9", static_cast<std::int64_t>(file_received_)) + " / " + Picture("ZZ,ZZZ,ZZ9", file_size_));
  // The product is 64 bits wide: 50000000 bytes times 100 would not fit in 32. A size of 0, which
  // is also the value before the size field is read, shows 100 and avoids the division.
  owner_.SetFilePos(file_size_ == 0 ? 100 : static_cast<int>(file_received_ * 100 / file_size_));
}

}  // namespace bootline
