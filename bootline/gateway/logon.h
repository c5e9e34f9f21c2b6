// The logon TR "VLLOGON": its 62-byte request data, its descriptor and the
// 342-byte reply record.  Pure functions over bytes; safe from any thread.
//
// Request data: user id (12), password (9), '0' + user type, '1', five
// blanks, '1', 'V' for mock investment else '1', local IP (16), MAC (16);
// blank-filled and each text cut to its field.
// Reply record: result byte (1 accepted, 4 refused with the fixed notice,
// else refused with the text at 1), refusal text (60) at 1, menu file name
// (16) at 112, '1' at 196 for per-user lists, 'R' at 197 when a new server
// address (16) follows at 198.
#ifndef BOOTLINE_GATEWAY_LOGON_H_
#define BOOTLINE_GATEWAY_LOGON_H_

#include <optional>
#include <span>
#include <string>

#include "gateway/tr_request.h"

namespace bootline {

inline constexpr char kLogonTrCode[] = "VLLOGON ";
inline constexpr std::size_t kLogonDataSize = 62;
inline constexpr std::size_t kLogonReplySize = 342;
inline constexpr std::uint8_t kLogonMajorId = 31;
inline constexpr std::uint8_t kLogonMinorId = 1;

struct LogonFields {
  std::string user_id;
  std::string password;
  int user_type = 1;
  bool mock_investment = false;
  std::string local_ip;
  std::string mac;
};

Bytes EncodeLogonData(const LogonFields& fields);

// The descriptor of the logon TR; both output blocks go to `login_window`.
TrRequest LogonRequest(winport::HWND login_window, const LogonFields& fields);

// Blanks the password field of logon request data (as much of it as there
// is), for every copy that goes to a log or the debug viewer.
void BlankLogonPassword(std::span<std::uint8_t> logon_data);

struct LogonReply {
  std::uint8_t result = 0;
  std::string refusal_text;   // up to its first zero, trailing blanks removed
  std::string menu_file;      // trimmed
  bool per_user_lists = false;
  std::optional<std::string> new_server;  // trimmed, when byte 197 is 'R'

  bool accepted() const { return result == 1; }
};

// Nothing when the record is shorter than the fields read from it.
std::optional<LogonReply> DecodeLogonReply(ByteView record);

// The notice shown for result 4 (CP949).
std::string FixedRefusalNotice();

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_LOGON_H_
