// The risk-notice consent TR "PIIO3724": its request descriptor and the
// reading of its reply.  Pure functions; any thread may call them.
//
// Body (11 bytes): user id (8, left-aligned, blank-filled, cut), '5', media
// code (2, left-aligned, blank-filled, cut).
#ifndef TRADEPILOT_CONSENT_TR_H_
#define TRADEPILOT_CONSENT_TR_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/commgate/tr_records.h"

namespace tradepilot {

inline constexpr std::string_view kConsentTrCode = "PIIO3724";
// Request kind of the consent TR; its reply carries it back.
constexpr winport::BYTE kConsentRequestKind = 5;
constexpr std::size_t kConsentBodyLength = 11;

std::string BuildConsentBody(std::string_view user_id, std::string_view media_code);

// The whole descriptor, ready for CommRequestData.
std::unique_ptr<terminal::TR_REQUEST_INFO> BuildConsentRequest(winport::HWND window, winport::BYTE window_id,
                                                               std::string_view user_id,
                                                               std::string_view media_code);

// The consent flag of a reply: the first character of the first output
// field; nothing for a reply without one.
std::optional<char> ConsentFlag(const terminal::TR_REPLY_INFO& reply);

}  // namespace tradepilot

#endif  // TRADEPILOT_CONSENT_TR_H_
