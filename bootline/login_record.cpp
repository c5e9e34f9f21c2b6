/*
 * Converts a LoginShareRecord to and from a packed byte layout: three single bytes, three
 * zero-padded texts, then three 32-bit numbers, low byte first. Encoder and decoder share the
 * offsets below, so a layout change reaches both. Building the numbers byte by byte keeps the
 * format independent of the machine's alignment and byte order.
 */
#include "bootline/login_record.h"

#include <algorithm>

namespace bootline {

namespace {

// Each field starts where the last one ends: 3 + 12 = 15, 15 + 8 = 23, 23 + 30 = 53. The last
// number covers bytes 61 to 64.
constexpr std::size_t kUserIdOffset = 3, kUserIdWidth = 12;
constexpr std::size_t kPasswordOffset = 15, kPasswordWidth = 8;
constexpr std::size_t kCertPasswordOffset = 23, kCertPasswordWidth = 30;
constexpr std::size_t kLoginWndOffset = 53;
constexpr std::size_t kRestartCountOffset = 57;
constexpr std::size_t kScrambledOffset = 61;

// Text longer than the field is cut without notice. Shorter text relies on the caller's buffer
// being zeroed already.
void PutText(std::span<std::uint8_t> out, std::size_t offset, std::size_t width, const std::string& text) {
  const std::size_t n = std::min(width, text.size());
  std::copy_n(text.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Stops at the first zero or at the field's end, so a 12-character user id, stored with no zero,
// is still read whole.
std::string GetText(std::span<const std::uint8_t> in, std::size_t offset, std::size_t width) {
  const auto field = in.subspan(offset, width);
  const auto end = std::find(field.begin(), field.end(), 0);
  return std::string(field.begin(), end);
}

// 0x01020304 is stored as 04 03 02 01.
void PutU32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[offset + i]) << (8 * i);
  return value;
}

}  // namespace

std::array<std::uint8_t, kLoginRecordSize> EncodeLoginRecord(const LoginShareRecord& record) {
  std::array<std::uint8_t, kLoginRecordSize> out{};
  out[0] = static_cast<std::uint8_t>(record.cUseOrderCert);
  out[1] = record.cUserType;
  out[2] = record.cSyncServerTime;
  PutText(out, kUserIdOffset, kUserIdWidth, record.szUserId);
  PutText(out, kPasswordOffset, kPasswordWidth, record.szPassword);
  PutText(out, kCertPasswordOffset, kCertPasswordWidth, record.szCertPassword);
  PutU32(out, kLoginWndOffset, record.hLoginWnd);
  PutU32(out, kRestartCountOffset, static_cast<std::uint32_t>(record.nRestartCount));
  PutU32(out, kScrambledOffset, static_cast<std::uint32_t>(record.nScrambled));
  return out;
}

std::optional<LoginShareRecord> DecodeLoginRecord(std::span<const std::uint8_t> bytes) {
  // Only a short span is refused; bytes beyond the record are ignored.
  if (bytes.size() < kLoginRecordSize) return std::nullopt;
  LoginShareRecord record;
  record.cUseOrderCert = static_cast<char>(bytes[0]);
  record.cUserType = bytes[1];
  record.cSyncServerTime = bytes[2];
  record.szUserId = GetText(bytes, kUserIdOffset, kUserIdWidth);
  record.szPassword = GetText(bytes, kPasswordOffset, kPasswordWidth);
  record.szCertPassword = GetText(bytes, kCertPasswordOffset, kCertPasswordWidth);
  record.hLoginWnd = GetU32(bytes, kLoginWndOffset);
  // Undoes the encoder's cast: -1 travels as 0xFFFFFFFF and comes back as -1.
  record.nRestartCount = static_cast<std::int32_t>(GetU32(bytes, kRestartCountOffset));
  record.nScrambled = static_cast<std::int32_t>(GetU32(bytes, kScrambledOffset));
  return record;
}

}  // namespace bootline
