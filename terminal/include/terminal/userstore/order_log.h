// The order log's entries as CUserDataMng::GetOrderLog hands them out.
#ifndef TERMINAL_USERSTORE_ORDER_LOG_H_
#define TERMINAL_USERSTORE_ORDER_LOG_H_

#include <string>
#include <vector>

namespace terminal {

// One logged order, fields in the order the order-status page reads them.
struct COrderLogData {
  std::string m_strKey;
  std::string m_strOrderTime;   // "%Y%m%d%H%M%S"
  std::string m_strStrategy;
  std::string m_strAccount;
  std::string m_strCode;
  std::string m_strTradeType;   // "매수", "매도", "정정", "취소"
  std::string m_strQuantity;
  std::string m_strFilledQty;
  std::string m_strFilledPrice;
  std::string m_strPrice;
  std::string m_strOrgOrderNo;
  std::string m_strOrderNo;
  std::string m_strMessage;
  std::string m_strState;
  std::string m_strPriceType;
};

using COrderLogList = std::vector<COrderLogData>;

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_ORDER_LOG_H_
