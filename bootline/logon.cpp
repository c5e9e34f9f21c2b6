/*
 * Builds the request that logs a user on and reads the reply to it. LogonRequest sets the
 * request's fixed values and takes its data from EncodeLogonData, which lays the fields into a
 * blank-filled record at fixed offsets. BlankLogonPassword overwrites the password in such a
 * record, using the same offsets it was written with. DecodeLogonReply cuts a reply record into
 * fields by position.
 */
#include "bootline/logon.h"

#include <algorithm>

#include "winport/text.h"

namespace bootline {

namespace {

constexpr std::size_t kPasswordOffset = 12;
constexpr std::size_t kPasswordSize = 9;
// The reply's last field read ends here.
constexpr std::size_t kLogonReplyFieldsEnd = 214;

// Longer text is cut to width; shorter text leaves the blanks already in out. The caller must have
// sized out to hold the field.
void PutText(Bytes& out, std::size_t offset, std::size_t width, std::string_view text) {
  std::copy_n(text.begin(), std::min(width, text.size()), out.begin() + static_cast<std::ptrdiff_t>(offset));
}

// The field up to its first zero byte, without trailing blanks.
std::string FieldText(ByteView record, std::size_t offset, std::size_t width) {
  const ByteView field = record.subspan(offset, width);
  std::string text(field.begin(), std::find(field.begin(), field.end(), 0));
  return winport::TrimRight(text);
}

}  // namespace

Bytes EncodeLogonData(const LogonFields& fields) {
  Bytes out(kLogonDataSize, ' ');
  PutText(out, 0, 12, fields.user_id);
  PutText(out, kPasswordOffset, kPasswordSize, fields.password);
  // Gives a digit only for types 0 to 9: 3 becomes '3'.
  out[21] = static_cast<std::uint8_t>('0' + fields.user_type);
  out[22] = '1';
  out[28] = '1';
  out[29] = fields.mock_investment ? 'V' : '1';
  PutText(out, 30, 16, fields.local_ip);
  PutText(out, 46, 16, fields.mac);
  return out;
}

TrRequest LogonRequest(winport::HWND login_window, const LogonFields& fields) {
  TrRequest request;
  request.kind = 'L';
  request.tr_flags = 0x0F;
  request.major_id = kLogonMajorId;
  request.minor_id = kLogonMinorId;
  request.SetCode(kLogonTrCode);
  request.request_fields.fill(' ');
  request.time_out = 180;
  request.carried_value = 2;
  request.block_windows = {login_window, login_window};
  request.count_digits = {0, 4};
  request.fixed_counts = {1, 0};
  request.block_values = {0, 0};
  request.record_sizes = {static_cast<std::uint16_t>(kLogonReplySize), 1};
  request.data = EncodeLogonData(fields);
  return request;
}

void BlankLogonPassword(std::span<std::uint8_t> logon_data) {
  // Covers bytes 12 to 20 and stops early when the buffer is shorter.
  for (std::size_t i = kPasswordOffset; i < kPasswordOffset + kPasswordSize && i < logon_data.size(); ++i) {
    logon_data[i] = ' ';
  }
}

std::optional<LogonReply> DecodeLogonReply(ByteView record) {
  // The last field starts at 198 and is 16 wide, so 214 bytes are enough for all the fixed offsets
  // read below.
  if (record.size() < kLogonReplyFieldsEnd) return std::nullopt;
  LogonReply reply;
  reply.result = record[0];
  reply.refusal_text = FieldText(record, 1, 60);
  reply.menu_file = FieldText(record, 112, 16);
  reply.per_user_lists = record[196] == '1';
  // Without the 'R' mark new_server keeps its default.
  if (record[197] == 'R') reply.new_server = winport::Trim(FieldText(record, 198, 16));
  return reply;
}

std::string FixedRefusalNotice() {
  return winport::cp949(
      u8"고객님의 성명은 금융위원회가 고시하는 금융거래제한대상자\n또는 UN발표 테러리스트와 일치하는 것으로 확인되어\n"
      u8"[공중등협박목적을위한자금조달행위의금지에관한법률]에 따라 당사 영업부를 방문하여\n"
      u8"해당 인물이 아님을 확인 받으신 후 거래가 가능합니다.");
}

}  // namespace bootline
