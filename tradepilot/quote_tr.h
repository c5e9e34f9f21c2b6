// The quote snapshot TR "pibofidf" and the quote cache's side of real-time
// quotes: the request for a list of item codes, the reading of its reply
// rows and of real-time quote records into the data store's quote cache.
//
// Cache kinds: 0 current price, 1-5 the first price group, 6-10 the second.
// Prices are stored as CUtil::FormatPrice gives them.  The builders are pure;
// the Apply functions write the process-wide quote cache (UI thread).
#ifndef TRADEPILOT_QUOTE_TR_H_
#define TRADEPILOT_QUOTE_TR_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/commgate/tr_records.h"

namespace tradepilot {

inline constexpr std::string_view kQuoteTrCode = "pibofidf";
// Request kind of the snapshot TR; its reply carries it back.
constexpr winport::BYTE kQuoteRequestKind = 3;
// The header before the query text: '$', the query number, the code count,
// blanks and the query length.
constexpr std::size_t kQuoteHeaderSize = 119;
// Fields of one reply row: code, name, current price, two groups of five.
constexpr std::size_t kQuoteRowFields = 13;
// Quote subscriptions cover these record kinds.
inline constexpr std::string_view kQuoteRecordKinds = "KOLP";

// An item code as the quote requests carry it: a 21-byte zero-filled buffer
// of at most 20 characters.
std::string CodeBuffer(std::string_view code);

// The query text: "9001", each code after 0x7F, then the field list, each
// field after 0x1F.
std::string BuildQuoteQuery(const std::vector<std::string>& codes);
// Header and query with a zero byte after them (the body length does not
// count the zero).
std::string BuildQuoteBody(const std::vector<std::string>& codes);
// The whole descriptor, ready for CommRequestData.
std::unique_ptr<terminal::TR_REQUEST_INFO> BuildQuoteRequest(winport::HWND window, winport::BYTE window_id,
                                                             const std::vector<std::string>& codes);

// Stores one reply row's eleven prices under its item code; the code, or
// nothing for a row of fewer than 13 fields (which stores nothing).
std::optional<std::string> ApplyQuoteRow(const std::vector<std::string>& row);

// Stores a real-time quote record's prices: kinds 'K'/'O' the current price
// (field 1), 'L'/'P' both price groups; any other kind, or a field list too
// short for its kind, stores nothing.  True when something was stored.
bool ApplyQuoteRecord(char record_kind, std::string_view code, const std::vector<std::string>& fields);

}  // namespace tradepilot

#endif  // TRADEPILOT_QUOTE_TR_H_
