/*
 * Builds the request that logs a user on and reads the reply to it. LogonRequest fills the
 * descriptor and takes its data from EncodeLogonData; DecodeLogonReply picks the fields out of the
 * reply record. BlankLogonPassword uses the same password field as the encoder, so the two stay in
 * step. Nothing is kept between calls.
 */
#include "gateway/logon.h"

#include "winport/base/bytes.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

using winport::Field;

// Request data.
constexpr Field kUserIdField{0, 12};
constexpr Field kPasswordField{12, 9};
constexpr std::size_t kUserTypeOffset = 21;
constexpr Field kLocalIpField{30, 16};
constexpr Field kMacField{46, 16};
// Reply record.
constexpr Field kRefusalTextField{1, 60};
constexpr Field kMenuFileField{112, 16};
constexpr std::size_t kPerUserListsOffset = 196;
constexpr std::size_t kNewServerMarkOffset = 197;
constexpr Field kNewServerField{198, 16};
// The reply's last field read ends here.
constexpr std::size_t kLogonReplyFieldsEnd = kNewServerField.end();

// The field up to its first zero byte, without trailing blanks.
std::string TextOf(ByteView record, Field field) { return winport::TrimRight(winport::FieldText(record, field)); }

}  // namespace

Bytes EncodeLogonData(const LogonFields& fields) {
  Bytes out(kLogonDataSize, ' ');
  // The credentials are what was typed, whatever bytes they hold.
  winport::PutBytes(out, kUserIdField, fields.user_id, ' ');
  winport::PutBytes(out, kPasswordField, fields.password, ' ');
  // One character only: a user_type of 1 becomes '1', and a value outside 0-9 would give something
  // other than a digit.
  out[kUserTypeOffset] = static_cast<std::uint8_t>('0' + fields.user_type);
  out[22] = '1';
  out[28] = '1';
  out[29] = fields.mock_investment ? 'V' : '1';
  winport::PutText(out, kLocalIpField, fields.local_ip);
  winport::PutText(out, kMacField, fields.mac);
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

// The empty source leaves only the filler, so bytes 12-20 turn blank in place; pass a copy, not
// the data still to be sent.
void BlankLogonPassword(std::span<std::uint8_t> logon_data) { winport::PutBytes(logon_data, kPasswordField, {}, ' '); }

std::optional<LogonReply> DecodeLogonReply(ByteView record) {
  // The last field ends at 198 + 16 = 214, so 214 bytes are enough although a full record has 342,
  // while 213 give nothing.
  if (record.size() < kLogonReplyFieldsEnd) return std::nullopt;
  LogonReply reply;
  reply.result = record[0];
  reply.refusal_text = TextOf(record, kRefusalTextField);
  reply.menu_file = TextOf(record, kMenuFileField);
  reply.per_user_lists = record[kPerUserListsOffset] == '1';
  // Without the mark new_server stays unset; with it, a blank field still yields a value, an empty
  // string.
  if (record[kNewServerMarkOffset] == 'R') reply.new_server = winport::Trim(TextOf(record, kNewServerField));
  return reply;
}

std::string FixedRefusalNotice() {
  return winport::cp949(
      u8"고객님의 성명은 금융위원회가 고시하는 금융거래제한대상자\n또는 UN발표 테러리스트와 일치하는 것으로 확인되어\n"
      u8"[공중등협박목적을위한자금조달행위의금지에관한법률]에 따라 당사 영업부를 방문하여\n"
      u8"해당 인물이 아님을 확인 받으신 후 거래가 가능합니다.");
}

}  // namespace bootline
