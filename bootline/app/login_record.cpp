/*
 * Turns a login record into a fixed-size byte block and back. Both directions use the same offset
 * table, so a field moved there moves for writer and reader together. Integers are stored as
 * 32-bit little-endian values, which keeps the layout independent of the struct's padding and the
 * machine's byte order.
 */
#include "bootline/login_record.h"

#include "winport/base/bytes.h"

namespace bootline {

namespace {

using winport::Field;

// The fields lie back to back: kUserId ends at 3 + 12 = 15, kPassword at 15 + 8 = 23,
// kCertPassword at 23 + 30 = 53, then three four-byte integers start at 53, 57 and 61. Resizing
// one field shifts the offsets after it.
constexpr std::size_t kUseOrderCertOffset = 0;
constexpr std::size_t kUserTypeOffset = 1;
constexpr std::size_t kSyncServerTimeOffset = 2;
constexpr Field kUserId{3, 12};
constexpr Field kPassword{15, 8};
constexpr Field kCertPassword{23, 30};
constexpr std::size_t kLoginWndOffset = 53;
constexpr std::size_t kRestartCountOffset = 57;
constexpr std::size_t kScrambledOffset = 61;

}  // namespace

std::array<std::uint8_t, kLoginRecordSize> EncodeLoginRecord(const LoginShareRecord& record) {
  std::array<std::uint8_t, kLoginRecordSize> out{};
  out[kUseOrderCertOffset] = static_cast<std::uint8_t>(record.cUseOrderCert);
  out[kUserTypeOffset] = record.cUserType;
  out[kSyncServerTimeOffset] = record.cSyncServerTime;
  winport::PutBytes(out, kUserId, record.szUserId);
  winport::PutBytes(out, kPassword, record.szPassword);
  winport::PutBytes(out, kCertPassword, record.szCertPassword);
  winport::little_endian::Store32(out, kLoginWndOffset, record.hLoginWnd);
  winport::little_endian::Store32(out, kRestartCountOffset, static_cast<std::uint32_t>(record.nRestartCount));
  winport::little_endian::Store32(out, kScrambledOffset, static_cast<std::uint32_t>(record.nScrambled));
  return out;
}

std::optional<LoginShareRecord> DecodeLoginRecord(std::span<const std::uint8_t> bytes) {
  // Checked before the first read, since the fixed offsets below are used without another look at
  // the size. Extra trailing bytes are accepted and ignored.
  if (bytes.size() < kLoginRecordSize) return std::nullopt;
  LoginShareRecord record;
  record.cUseOrderCert = static_cast<char>(bytes[kUseOrderCertOffset]);
  record.cUserType = bytes[kUserTypeOffset];
  record.cSyncServerTime = bytes[kSyncServerTimeOffset];
  record.szUserId = winport::FieldText(bytes, kUserId);
  record.szPassword = winport::FieldText(bytes, kPassword);
  record.szCertPassword = winport::FieldText(bytes, kCertPassword);
  record.hLoginWnd = winport::little_endian::Load32(bytes, kLoginWndOffset);
  record.nRestartCount = static_cast<std::int32_t>(winport::little_endian::Load32(bytes, kRestartCountOffset));
  record.nScrambled = static_cast<std::int32_t>(winport::little_endian::Load32(bytes, kScrambledOffset));
  return record;
}

}  // namespace bootline
