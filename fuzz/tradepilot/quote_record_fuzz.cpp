// Feeds arbitrary field lists to the quote cache as a real-time quote record
// and as a snapshot reply row.  Input: the record kind byte, then fields
// separated by 0x1F.  Nothing may be read past the fields given, a row of
// fewer than 13 fields stores nothing, and what the cache holds afterwards
// is always a formatted price ("" or digits with two decimals).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quote_tr.h"
#include "terminal/userstore/sise_data.h"

namespace {

constexpr std::string_view kCode = "101S3000";

bool IsFormattedPrice(std::string_view price) {
  if (price.empty()) return true;
  const std::size_t dot = price.find('.');
  if (dot == std::string_view::npos || dot == 0 || price.size() - dot != 3) return false;
  for (std::size_t i = 0; i < price.size(); ++i) {
    if (i != dot && (price[i] < '0' || price[i] > '9')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  std::string_view rest = input.substr(1);
  for (;;) {
    const std::size_t at = rest.find('\x1F');
    fields.emplace_back(rest.substr(0, at));
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + 1);
  }
  terminal::CSiseDataManager& cache = terminal::CSiseDataManager::Instance();
  cache.Clear();
  cache.AddSiseData(kCode);
  tradepilot::ApplyQuoteRecord(input[0], kCode, fields);
  std::vector<std::string> row = fields;
  row.insert(row.begin(), std::string(kCode));
  const bool stored = tradepilot::ApplyQuoteRow(row).has_value();
  if (stored != (row.size() >= tradepilot::kQuoteRowFields)) std::abort();
  for (int kind = 0; kind < terminal::CSiseData::kKinds; ++kind) {
    if (!IsFormattedPrice(cache.GetSiseData(kCode, kind))) std::abort();
  }
  return 0;
}
