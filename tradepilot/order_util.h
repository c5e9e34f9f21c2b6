// COrderUtil: what the screen derives from an instrument code.
//
// GetSymbolType tells a stock from a derivative: this market's stock codes
// are exactly six digits ("005930"), while futures and options codes carry
// letters or have other lengths ("101S3000", "/KS9Z", "201S3250").  So a code
// of exactly six ASCII digits (after trimming blanks) is "주식" and every
// other code "선물/옵션".  Texts are CP949.  Pure; any thread.
#ifndef TRADEPILOT_ORDER_UTIL_H_
#define TRADEPILOT_ORDER_UTIL_H_

#include <string>
#include <string_view>

namespace tradepilot {

class COrderUtil {
 public:
  static std::string GetSymbolType(std::string_view symbol);
};

// "주식" and "선물/옵션" as CP949.
const std::string& StockTypeText();
const std::string& DerivativeTypeText();

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_UTIL_H_
