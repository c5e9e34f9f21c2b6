// The records a screen exchanges with the communication library: the TR request
// descriptor, the reply and message records of UM_TRDATA and UM_TRMSG, and the
// real-time registration and data records.
//
// The original passed these as packed structures holding 32-bit pointers and
// the library's 16-byte list objects; here they are typed C++ records with the
// same fields in the same order, a list becoming a std::vector and a pointer to
// owned bytes a std::string.  A descriptor and a registration are handed over
// with the call that takes them; reply, message and data records belong to the
// library and are valid only while the message that carries them is handled.
#ifndef TERMINAL_COMMGATE_TR_RECORDS_H_
#define TERMINAL_COMMGATE_TR_RECORDS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winport/base/types.h"

namespace terminal {

using winport::BYTE;
using winport::DWORD;
using winport::HWND;

// Request types of the descriptor's first byte.
constexpr char kRequestTypeTran = 'T';
constexpr char kRequestTypeInquiry = 'U';

// The TR code whose replies carry wParam 1.
inline constexpr std::string_view kOrderTrCode = "pibofwng";

// TR_REQUEST_INFO: one TR request, allocated by the screen and handed to
// CommRequestData, which owns it from then on.
struct TR_REQUEST_INFO {
  char request_type = 0;        // 'T' or 'U'
  BYTE option1 = 0;             // option bytes 1-3, passed to the server as given
  BYTE option2 = 0;
  BYTE option3 = 0;
  BYTE window_id = 0;           // VQLink_GetNewMajorID of the requesting window
  BYTE request_kind = 0;        // echoed in the reply (TR_REPLY_INFO::request_kind)
  char tr_code[8] = {};         // eight characters, no terminator
  BYTE zero = 0;
  char screen_no[6] = {};       // "0599" padded to six characters
  char screen_no2[6] = {};
  std::int32_t param1 = 0;      // 30, or 10000 for the automatic-order sender
  std::int32_t param2 = 0;
  std::vector<HWND> reply_windows;         // list 1: the windows that get the reply
  std::vector<std::int16_t> list2;         // lists 2, 3 and 5: 16-bit values
  std::vector<std::int16_t> list3;
  std::vector<std::string> texts;          // list 4: texts (account, item codes)
  std::vector<std::int16_t> list5;
  DWORD body_length = 0;        // bytes of `body` that are sent
  std::string body;             // at least body_length bytes
  // The sender's own number for this request; never sent, handed back in
  // the reply (TR_REPLY_INFO::caller_tag) so a reply names what it answers.
  std::uint32_t caller_tag = 0;

  void SetTrCode(std::string_view code);
  std::string TrCode() const;   // the code without trailing zero bytes
  // Sets body and body_length together.
  void SetBody(std::string bytes);
};

// The list of descriptors CommRequestData takes (the screens pass one).
using TrRequestList = std::vector<std::unique_ptr<TR_REQUEST_INFO>>;

// TR_REPLY_INFO: lParam of UM_TRDATA.
struct TR_REPLY_INFO {
  DWORD data_length = 0;        // bytes of all field texts of all rows together
  std::string tr_code;          // the request's TR code
  BYTE window_id = 0;           // the request's window id
  // Rows of field texts; row 0, field 0 is the first output field (for the
  // order TR: the whole reply data block).
  std::vector<std::vector<std::string>> rows;
  BYTE request_kind = 0;        // copied from the descriptor
  std::uint32_t caller_tag = 0; // copied from the descriptor
};

// TR_MSG_INFO: lParam of UM_TRMSG (the original's 32-bit text pointer at
// offset 13 is `text`).
struct TR_MSG_INFO {
  std::string tr_code;
  std::string message_code;     // the server's code of the message ("0000" ...)
  BYTE request_kind = 0;
  std::string text;             // CP949
};

// Real-time types of CommSetBrod and the Comm*Contract calls.
constexpr int kRealOrderNotice = 67;  // 'C': order and balance notices, UM_REALORDER
constexpr int kRealQuote = 85;        // 'U': quotes, UM_REALDATA

// RealRegistration: five lists, taken over by CommSetBrod.  Quotes use the kind
// "KOLP" (each character one record kind) with item codes as keys; order
// notices the kind "ALL" with the key "0" (every notice of the user) or the kind
// "\"" with account numbers or item codes as keys.
struct RealRegistration {
  std::vector<std::string> kinds;
  std::vector<std::string> keys;
  std::vector<std::string> list3;
  std::vector<std::string> list4;
  std::vector<std::string> list5;
};

// RealDataRecord: one real-time record.  The screens read only `blocks`
// (block 1 carries their fields).
struct RealDataRecord {
  BYTE real_type = 0;           // 67 or 85
  BYTE record_kind = 0;         // notice kind or quote record kind character
  std::string key;              // real-time key (account, or kind + item code)
  std::vector<std::string> header_fields;
  std::vector<std::vector<std::string>> blocks;
};

}  // namespace terminal

#endif  // TERMINAL_COMMGATE_TR_RECORDS_H_
