/*
 * Checks one incoming record in stages and sends its contents to the windows subscribed to its
 * key. CheckRecord compares the declared length with the real one, finds the packet in the layout,
 * compares the data length, then extracts the key and looks up the subscription; a failure at any
 * stage ends the work with 0. DeliverRecord then fills one reusable block per subscribed field and
 * SendBlock sends it synchronously. Size errors and unknown packets show a box, while a record
 * without subscribers is dropped silently.
 */
#include "record_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <memory>

#include "delivery_block.h"
#include "pulo/pulo.h"
#include "winport/os/clock.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace pulo {

namespace {

constexpr std::size_t kLengthDigits = 4;
constexpr std::size_t kPacketNameSize = 3;
constexpr std::size_t kRecordHeadSize = kLengthDigits + kPacketNameSize;
constexpr char kBoxCaption[] = "Pulo";

// The leading decimal digits of the length field, never past its four bytes.
int ReadLengthField(std::string_view record) {
  // Stops at the first non-digit: "0012" gives 12, "12A4" also 12, and "A123" gives 0. Four digits
  // cap the value at 9999, so the sum cannot overflow.
  int value = 0;
  for (std::size_t i = 0; i < std::min(record.size(), kLengthDigits); ++i) {
    if (record[i] < '0' || record[i] > '9') break;
    value = value * 10 + (record[i] - '0');
  }
  return value;
}

// A text that ends at its first zero byte, as the receiving C code reads it.
std::string_view AsCText(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

void ShowBox(winport::HWND owner, const std::string& text) { winport::MessageBox(owner, text, kBoxCaption, winport::MB_OK); }

// Sends the block `writer` holds, with `length` payload bytes.
void SendBlock(const DeliveryTarget& target, DeliveryBlockWriter& writer, std::size_t length,
               const TraceFlags& flags) {
  writer.End(length);
  const std::span<char, kDeliveryBlockSize> block = writer.bytes();
  // Read once, so a receiver that flips the timing trace during the send cannot leave the end of
  // the measurement without its start.
  const bool timed = flags.timing != 0;
  const winport::DWORD start = timed ? winport::GetTickCount() : 0;
  winport::COPYDATASTRUCT data{RT_COPYDATA_ID, static_cast<winport::DWORD>(block.size()), block.data()};
  // SendMessage returns only after the receiver has handled the block, so the local structure and
  // the writer's buffer stay valid throughout. The full block size is sent whatever the payload
  // length, and wParam carries the subscriber's entry id.
  winport::SendMessage(target.window, winport::WM_COPYDATA, target.entry_id, reinterpret_cast<winport::LPARAM>(&data));
  if (timed) {
    // Unsigned subtraction stays right even if the tick count wraps between the two readings.
    const long elapsed = static_cast<long>(winport::GetTickCount() - start);
    const std::string text(AsCText(std::string_view(writer.payload().data(), length)));
    WriteLog(winport::cp949(u8"데이터 처리 시간"),
             winport::Format(u8"%s, %s, 걸린 시간: %ld, 데이타 :%s", target.packet.c_str(),
                             target.code.c_str(), elapsed, text.c_str()));
  }
}

void TraceOversize(const DeliveryTarget& target, const FieldEntry& field, std::size_t length,
                   const TraceFlags& flags) {
  if (!flags.registration) return;
  WriteLog(winport::cp949(u8"전달 크기 초과"),
           winport::Format(u8"패킷 이름: %s, 필드 이름: %s, 코드 이름: %s, 길이: %zu",
                           target.packet.c_str(), field.name.c_str(), target.code.c_str(), length));
}

int DeliverRecord(const AdviseRecord& record, const PacketDef& packet, std::string_view data,
                  const TraceFlags& flags) {
  // Held, not copied: what a receiver changes meanwhile makes a new list.
  const std::shared_ptr<const DeliveryTargets> targets = record.targets;
  // One buffer serves all blocks of this record; a nested delivery has its own writer and cannot
  // overwrite it.
  DeliveryBlockWriter writer;
  for (const DeliveryTarget& target : *targets) {
    for (const FieldEntry& field : target.fields) {
      writer.Begin(target.packet, field.name, target.code, field.id);
      const std::span<char> payload = writer.payload();
      if (field.name == kWholeRecordField) {
        // The size is tested before the copy, since the payload area is fixed; an oversize record
        // skips only this field.
        if (data.size() > payload.size()) {
          TraceOversize(target, field, data.size(), flags);
          continue;
        }
        std::copy(data.begin(), data.end(), payload.begin());
        SendBlock(target, writer, data.size(), flags);
        continue;
      }
      // A single field starts after a zeroed lead, so the item may use only the room behind it,
      // and the length sent below counts both.
      std::fill_n(payload.begin(), kFieldPayloadLead, '\0');
      const std::span<char> room = payload.subspan(kFieldPayloadLead);
      const auto length = static_cast<std::size_t>(ExtractItem(packet, field.name, data, room));
      // A length greater than the room means that the item did not fit, so its block is not sent.
      if (length > room.size()) {
        writer.Abandon(payload.size());
        TraceOversize(target, field, length, flags);
        continue;
      }
      SendBlock(target, writer, kFieldPayloadLead + length, flags);
    }
    // Follows the target's last field, even if some or all fields were left out. The strings
    // belong to the held target list, so they outlive the call.
    winport::SendMessage(target.window, UM_RT_DELIVERED, reinterpret_cast<winport::WPARAM>(target.packet.c_str()),
                         reinterpret_cast<winport::LPARAM>(target.code.c_str()));
  }
  return static_cast<int>(targets->size());
}

}  // namespace

int CheckRecord(const LayoutRoot& layout, const SubscriptionTable& table, const TraceFlags& flags,
                winport::HWND box_owner, std::string_view record) {
  const int declared = ReadLengthField(record);
  // The declared length covers name and data but not its own four digits. A field of "0010" means
  // 14 bytes in all: 4 digits, 3 of name and 7 of data.
  const int whole = declared + static_cast<int>(kLengthDigits);
  if (record.size() != static_cast<std::size_t>(whole)) {
    ShowBox(box_owner,
            winport::Format(
                u8"오류 : 소켓에서 보내준 사이즈는 %d이고, 실제 데이터길이는 %d입니다.",
                static_cast<int>(std::min<std::size_t>(record.size(), INT_MAX)), whole));
    return 0;
  }
  // A record too short for its packet name has nothing to check.
  if (record.size() < kRecordHeadSize) return 0;
  const std::string name(AsCText(record.substr(kLengthDigits, kPacketNameSize)));
  if (name.empty()) return 0;
  const PacketDef* packet = layout.FindPacket(name);
  if (packet == nullptr) {
    ShowBox(box_owner, winport::Format(u8"%s 패킷은 Cfg에 존재하지 않습니다.", name.c_str()));
    return 0;
  }
  const int data_length = declared - static_cast<int>(kPacketNameSize);
  // A packet without a data block counts as length 0.
  const int layout_length = packet->data_block ? packet->data_block->total_length : 0;
  if (layout_length != data_length) {
    ShowBox(box_owner, winport::Format(u8"Cfg와 소켓에서 보내준 데이터 사이즈가 틀립니다.\n패킷명 : "
                                                      u8"%s\n소켓에서 보내준 길이 : %d\n데이터 길이 : %d",
                                       name.c_str(), layout_length, data_length));
    return 0;
  }
  const std::string_view data = record.substr(kRecordHeadSize);
  const std::string key = ExtractKey(*packet, data);
  if (key.empty() || key[0] == '\0') return 0;
  // Cutting at the first zero byte, and then at the first blank inside SubscriptionKey, makes a
  // padded key match: "AB  " in packet "XYZ" looks up "ABXYZ".
  const AdviseRecord* subscribed = table.Find(SubscriptionKey(AsCText(key), name));
  // A record stays in the table after its last subscriber has left, so being found is not enough.
  if (subscribed == nullptr || subscribed->component_count <= 0) return 0;
  if (data[0] == '\0') return 0;
  return DeliverRecord(*subscribed, *packet, data, flags);
}

}  // namespace pulo
