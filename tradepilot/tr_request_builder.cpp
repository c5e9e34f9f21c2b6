/*
 * Fills the common part of a TR request and the fixed-layout text header of the inquiry bodies, so
 * that a TR's builder only has to add its own lists and body text.
 */
#include "tr_request_builder.h"

#include <span>
#include <utility>

#include "terminal/utilbox/util.h"
#include "winport/base/bytes.h"

namespace tradepilot {

std::unique_ptr<terminal::TR_REQUEST_INFO> NewTrRequest(const TrHead& head) {
  auto info = std::make_unique<terminal::TR_REQUEST_INFO>();
  info->request_type = head.request_type;
  info->option1 = head.options[0];
  info->option2 = head.options[1];
  info->option3 = head.options[2];
  info->window_id = head.window_id;
  info->request_kind = head.request_kind;
  info->SetTrCode(head.tr_code);
  // Every screen of this library sends under screen number 0599.
  const std::string screen = terminal::CUtil::PadRight("0599", 6, '0');
  winport::PutBytes(std::span(info->screen_no), winport::Field{0, sizeof info->screen_no}, screen);
  winport::PutBytes(std::span(info->screen_no2), winport::Field{0, sizeof info->screen_no2}, screen);
  info->param1 = head.param1;
  info->param2 = head.param2;
  return info;
}

std::unique_ptr<terminal::TR_REQUEST_INFO> NewTrRequest(const TrHead& head, winport::HWND window, std::string body) {
  auto info = NewTrRequest(head);
  info->reply_windows = {window};
  // The length is read before the move below takes the string away. It leaves out the closing zero
  // byte, so a body of 20 bytes counts as 19. The body must hold at least that byte, since a size
  // of 0 would wrap round to a huge length.
  info->body_length = static_cast<winport::DWORD>(body.size() - 1);
  info->body = std::move(body);
  return info;
}

std::string QueryHeader(int query_number, std::size_t length) {
  constexpr winport::Field kMark{0, 1};
  constexpr winport::Field kQueryNumber{1, 10};
  constexpr winport::Field kVersion{11, 4};
  constexpr winport::Field kZero{31, 1};
  constexpr winport::Field kFlag{32, 1};
  constexpr winport::Field kLength{114, 5};
  // Starting from blanks fills the gaps between the fields, offsets 15 to 30 and 33 to 113,
  // without a write of their own.
  std::string header(kQueryHeaderSize, ' ');
  winport::PutText(header, kMark, "$");
  winport::PutDigits(header, kQueryNumber, query_number);
  winport::PutText(header, kVersion, "0100");
  winport::PutText(header, kZero, "0");
  winport::PutText(header, kFlag, "\x40");
  winport::PutDigits(header, kLength, static_cast<std::int64_t>(length));
  return header;
}

}  // namespace tradepilot
