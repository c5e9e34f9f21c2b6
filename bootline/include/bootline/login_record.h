// The 65-byte login record that the launcher hands to the main program (and
// to its own next start) in the named shared memory "VQShareMemMap".  The
// launcher and the terminal's main program both read it through this codec.
//
// Layout, packed and little-endian: order-certificate flag '0'/'1' (1), user
// type byte (1), server-time flag byte (1), user id (12), password (8),
// certificate password (30), login window handle (4), restart count (4),
// scrambled flag (4).  A credential field holds at most its width; bytes after
// the text are zero, and a text of exactly the width has no terminator.
// Pure functions; any thread.
#ifndef BOOTLINE_LOGIN_RECORD_H_
#define BOOTLINE_LOGIN_RECORD_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace bootline {

// The name of the shared memory that holds the record.
inline constexpr const char* kShareMemName = "VQShareMemMap";
inline constexpr std::size_t kLoginRecordSize = 65;

struct LoginShareRecord {
  char cUseOrderCert = 0;  // '0' or '1' once written; zero in a fresh record
  std::uint8_t cUserType = 0;
  std::uint8_t cSyncServerTime = 0;
  std::string szUserId;        // at most 12 bytes
  std::string szPassword;      // at most 8 bytes
  std::string szCertPassword;  // at most 30 bytes
  std::uint32_t hLoginWnd = 0;
  std::int32_t nRestartCount = 0;
  std::int32_t nScrambled = 0;

  friend bool operator==(const LoginShareRecord&, const LoginShareRecord&) = default;
};

// Credentials longer than their field are cut to it, byte for byte (they are
// what was typed, whatever bytes they hold).
std::array<std::uint8_t, kLoginRecordSize> EncodeLoginRecord(const LoginShareRecord& record);
// Each credential is read up to its first zero byte or its full width.
// Nothing when fewer than 65 bytes are given.
std::optional<LoginShareRecord> DecodeLoginRecord(std::span<const std::uint8_t> bytes);

}  // namespace bootline

#endif  // BOOTLINE_LOGIN_RECORD_H_
