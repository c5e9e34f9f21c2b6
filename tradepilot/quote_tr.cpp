/*
 * Builds the snapshot request as fixed-position text and writes quote data into the shared cache.
 * BuildQuoteRequest wraps the body from BuildQuoteBody, which puts a header before the text from
 * BuildQuoteQuery. On the way back ApplyQuoteRow reads snapshot rows and ApplyQuoteRecord
 * real-time records, both storing formatted prices under the same kinds, so readers of the cache
 * need not know which source was last.
 */
#include "quote_tr.h"

#include <algorithm>
#include <array>

#include "terminal/userstore/sise_data.h"
#include "terminal/utilbox/util.h"
#include "tr_request_builder.h"
#include "winport/base/bytes.h"
#include "winport/base/text.h"

namespace tradepilot {

// Stops at the first zero or after 20 characters, so the last byte stays zero and c_str() gives
// back the bare code. "ABC" becomes three characters and 18 zeros.
std::string CodeBuffer(std::string_view code) {
  constexpr std::size_t kCodeBufferSize = 21;
  std::string buffer(kCodeBufferSize, '\0');
  code = code.substr(0, std::min(code.find('\0'), kCodeBufferSize - 1));
  buffer.replace(0, code.size(), code);
  return buffer;
}

namespace {

using winport::Field;

constexpr Field kBodyMark{0, 1};
constexpr Field kBodyQueryNumber{1, 10};
constexpr Field kBodyCodeCount{11, 4};
// Start and width: 114 plus 5 is 119, exactly kQuoteHeaderSize, where the query text begins.
constexpr Field kBodyQueryLength{114, 5};
constexpr int kQueryNumber = 2001;

// The order matters: ApplyQuoteRow reads rows by position, so "10" at index 2 feeds kind 0, "41"
// at index 3 kind 1 and "51" at index 8 kind 6.
constexpr std::array<std::string_view, 13> kQuoteFields = {"9001", "302", "10", "41", "42", "43", "44",
                                                           "45",   "51",  "52", "53", "54", "55"};

// Fields of a 'L'/'P' record: the first group's five prices, then the
// second's, eight fields apart.
constexpr std::array<std::size_t, 5> kFirstGroupFields = {3, 11, 19, 27, 35};
constexpr std::array<std::size_t, 5> kSecondGroupFields = {7, 15, 23, 31, 39};
constexpr std::size_t kCurrentPriceField = 1;

}  // namespace

// For the single code "ABC" this gives 50 bytes: 4 for "9001", 4 for the marked code and 42 for
// the thirteen marked fields. BuildQuoteBody then writes 50 as the length and returns 119 + 50 + 1
// = 170 bytes.
std::string BuildQuoteQuery(const std::vector<std::string>& codes) {
  std::string query = "9001";
  for (const std::string& code : codes) {
    query += kValueMark;
    query += std::string_view(code.c_str());  // codes come in zero-filled buffers
  }
  for (std::string_view field : kQuoteFields) {
    query += kFieldMark;
    query += field;
  }
  return query;
}

std::string BuildQuoteBody(const std::vector<std::string>& codes) {
  const std::string query = BuildQuoteQuery(codes);
  std::string body(kQuoteHeaderSize, ' ');
  winport::PutText(body, kBodyMark, "$");
  winport::PutDigits(body, kBodyQueryNumber, kQueryNumber);
  winport::PutDigits(body, kBodyCodeCount, static_cast<std::int64_t>(codes.size()));
  winport::PutDigits(body, kBodyQueryLength, static_cast<std::int64_t>(query.size()));
  body += query;
  body += '\0';
  return body;
}

std::unique_ptr<terminal::TR_REQUEST_INFO> BuildQuoteRequest(winport::HWND window, winport::BYTE window_id,
                                                             const std::vector<std::string>& codes) {
  auto info = NewTrRequest(TrHead{.options = {0, 2, 0},
                                  .window_id = window_id,
                                  .request_kind = kQuoteRequestKind,
                                  .tr_code = kQuoteTrCode,
                                  .param2 = 1},
                           window, BuildQuoteBody(codes));
  info->list2 = {0};
  info->list3 = {1};
  info->texts = codes;
  return info;
}

std::optional<std::string> ApplyQuoteRow(const std::vector<std::string>& row) {
  if (row.size() < kQuoteRowFields) return std::nullopt;
  std::string code = winport::Trim(row[0]);
  terminal::CSiseDataManager& cache = terminal::CSiseDataManager::Instance();
  for (int kind = 0; kind < terminal::CSiseData::kKinds; ++kind) {
    // The prices follow code and name, hence the offset of 2: kind 10 comes from row[12], the last
    // required field.
    cache.SetSiseData(code, kind, terminal::CUtil::FormatPrice(row[static_cast<std::size_t>(kind) + 2]));
  }
  return code;
}

bool ApplyQuoteRecord(char record_kind, std::string_view code, const std::vector<std::string>& fields) {
  terminal::CSiseDataManager& cache = terminal::CSiseDataManager::Instance();
  switch (record_kind) {
    case 'K':
    case 'O':
      if (fields.size() <= kCurrentPriceField) return false;
      cache.SetSiseData(code, 0, terminal::CUtil::FormatPrice(fields[kCurrentPriceField]));
      return true;
    case 'L':
    case 'P':
      // Tested against the highest index, 39, before anything is stored, so a short record cannot
      // update just part of the prices.
      if (fields.size() <= kSecondGroupFields.back()) return false;
      for (std::size_t i = 0; i < kFirstGroupFields.size(); ++i) {
        // The first pass stores field 3 as kind 1 and field 7 as kind 6; the last stores fields 35
        // and 39 as kinds 5 and 10.
        const int kind = static_cast<int>(i) + 1;
        cache.SetSiseData(code, kind, terminal::CUtil::FormatPrice(fields[kFirstGroupFields[i]]));
        cache.SetSiseData(code, kind + 5, terminal::CUtil::FormatPrice(fields[kSecondGroupFields[i]]));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace tradepilot
