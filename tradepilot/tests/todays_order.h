// An order of today as the order-progress tests log it: strategy "tt", a
// limit order for "101S3000" at 255.10.
#ifndef TRADEPILOT_TESTS_TODAYS_ORDER_H_
#define TRADEPILOT_TESTS_TODAYS_ORDER_H_

#include <string>

#include "terminal/userstore/request_order.h"
#include "winport/base/text.h"

namespace tradepilot::testing {

inline terminal::CRequestOrder TodaysOrder(const char* key, const std::string& account, const char* number,
                                           const char8_t* side, const char* quantity, const char* time) {
  terminal::CRequestOrder order;
  order.m_strOrderKey = key;
  order.m_strOrderTime = terminal::TodayText() + time;
  order.m_strSystem = "tt";
  order.m_strAccount = account;
  order.m_strCode = "101S3000";
  order.m_strTradeType = winport::cp949(side);
  order.m_strQuantity = quantity;
  order.m_strPrice = "255.10";
  order.m_strOrderNo = number;
  order.m_strPriceType = winport::cp949(u8"지정가");
  return order;
}

}  // namespace tradepilot::testing

#endif  // TRADEPILOT_TESTS_TODAYS_ORDER_H_
