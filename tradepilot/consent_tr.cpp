/*
 * Builds the consent request as a fixed-width body inside a TR descriptor, and extracts the
 * one-character answer from its reply.
 */
#include "consent_tr.h"

#include "tr_request_builder.h"
#include "winport/base/bytes.h"

namespace tradepilot {

namespace {

using winport::Field;

// The fields adjoin without gaps: bytes 0 to 7, 8, and 9 to 10, which add up to
// kConsentBodyLength.
constexpr Field kBodyUserId{0, 8};
constexpr Field kBodyKind{8, 1};
constexpr Field kBodyMediaCode{9, 2};

}  // namespace

std::string BuildConsentBody(std::string_view user_id, std::string_view media_code) {
  // Starts as blanks, so short values are already padded: user "ABC" with media code "1" gives
  // "ABC     51 ".
  std::string body(kConsentBodyLength, ' ');
  winport::PutText(body, kBodyUserId, user_id);
  winport::PutText(body, kBodyKind, "5");
  winport::PutText(body, kBodyMediaCode, media_code);
  return body;
}

std::unique_ptr<terminal::TR_REQUEST_INFO> BuildConsentRequest(winport::HWND window, winport::BYTE window_id,
                                                               std::string_view user_id,
                                                               std::string_view media_code) {
  auto info = NewTrRequest(TrHead{.options = {0, 1, 0},
                                  .window_id = window_id,
                                  .request_kind = kConsentRequestKind,
                                  .tr_code = kConsentTrCode,
                                  .param2 = 1});
  info->reply_windows = {window};
  info->list2 = {0};
  info->list3 = {0};
  info->list5 = {1, 1};
  info->SetBody(BuildConsentBody(user_id, media_code));
  return info;
}

std::optional<char> ConsentFlag(const terminal::TR_REPLY_INFO& reply) {
  // Tests from the outside in, so no level is indexed before it is known to be non-empty. A blank
  // in the field still counts as a flag and is returned as ' '.
  if (reply.rows.empty() || reply.rows[0].empty() || reply.rows[0][0].empty()) return std::nullopt;
  return reply.rows[0][0][0];
}

}  // namespace tradepilot
