// The order classes the screen exports: CRequest and CRequestOrder (the 38
// texts of one order), COrderList, COrder, CVQLinkInfoItem and
// SET_RESOURCE_HANDLE.
//
// CRequest and CRequestOrder have one definition, in the terminal's data
// store (terminal/userstore/request_order.h), because the store creates,
// copies and keeps them in its order lists; the screen names the very same
// classes here, so an order built by the screen is the store's type without
// any conversion.  The other four classes only the store's neighbours use;
// they are defined here.  Objects are used on the UI thread only.
#ifndef TRADEPILOT_ORDER_RECORDS_H_
#define TRADEPILOT_ORDER_RECORDS_H_

#include <cstdint>
#include <string>

#include "terminal/userstore/request_order.h"

namespace tradepilot {

using terminal::CRequest;
using terminal::CRequestOrder;

// A request with the two texts of the data store's order lists.
class COrderList : public CRequest {
 public:
  std::string m_strText1;
  std::string m_strText2;
};

// Ten texts of one order as the data store's neighbours exchange it; copy
// construction and copy assignment copy all ten.
class COrder {
 public:
  COrder() = default;
  COrder(const COrder&) = default;
  COrder& operator=(const COrder&) = default;
  virtual ~COrder() = default;

  std::string m_strData[10];
};

// One entry of the link library's information lists.
class CVQLinkInfoItem {
 public:
  virtual ~CVQLinkInfoItem() = default;

  std::string m_strName;
  std::int32_t m_nValue1 = 0;
  std::int32_t m_nValue2 = 0;
  std::int32_t m_nValue3 = 0;
};

struct SET_RESOURCE_HANDLE {
  std::int32_t m_hResource = 0;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_RECORDS_H_
