/*
 * Sorts an instrument code into stock or derivative by its shape alone, without a lookup, so an
 * empty code also counts as a derivative.
 */
#include "order_util.h"

#include <algorithm>

#include "winport/base/text.h"

namespace tradepilot {

const std::string& StockTypeText() {
  // Converted once, on the first call; later calls return the same string.
  static const std::string text = winport::cp949(u8"주식");
  return text;
}

const std::string& DerivativeTypeText() {
  static const std::string text = winport::cp949(u8"선물/옵션");
  return text;
}

std::string COrderUtil::GetSymbolType(std::string_view symbol) {
  const std::string_view code = winport::TrimView(symbol);
  const bool six_digits =
      code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
  return six_digits ? StockTypeText() : DerivativeTypeText();
}

}  // namespace tradepilot
