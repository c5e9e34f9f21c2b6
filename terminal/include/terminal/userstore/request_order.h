// The order records the automatic-order screen and the data store share:
// CRequest (the base of request records), CRequestOrder (the 38 texts of one
// order) and CRequestData (the order list's holder of one order).
//
// The screen creates orders and hands them to the data store, which owns them
// from then on (COrderListManager::AddOrder) and copies them into its order
// log.  Texts are CP949.  Objects are used on the UI thread only.
#ifndef TERMINAL_USERSTORE_REQUEST_ORDER_H_
#define TERMINAL_USERSTORE_REQUEST_ORDER_H_

#include <memory>
#include <string>
#include <vector>

namespace terminal {

class CRequest {
 public:
  CRequest() = default;
  CRequest(const CRequest&) = default;
  CRequest& operator=(const CRequest&) = default;
  virtual ~CRequest() = default;

  virtual void Add(std::string block) { m_DataList.push_back(std::move(block)); }
  virtual std::vector<std::string>* GetDataList() { return &m_DataList; }
  virtual void RemoveAllData() { m_DataList.clear(); }
  virtual void SetNextKey(std::string key) { m_strNextKey = std::move(key); }
  virtual std::string GetNextKey() const { return m_strNextKey; }
  virtual void SetNext(int next) { m_nNext = next; }
  virtual int GetNext() const { return m_nNext; }
  virtual void SetProviderType(std::string type) { m_strProviderType = std::move(type); }
  virtual std::string GetProviderType() const { return m_strProviderType; }
  // 0 rejected, 1 accepted (the exported spelling is kept).
  virtual int GetRequestReqult() const { return m_nResult; }
  // Stores the message without leading and trailing white space.
  virtual void SetRequestMsg(std::string message);
  virtual std::string GetRequestMsg() const { return m_strMessage; }
  virtual void SetRequestId(int id) { m_nRequestId = id; }
  virtual int GetRequestId() const { return m_nRequestId; }

  void SetRequestReqult(int result) { m_nResult = result; }

 private:
  std::vector<std::string> m_DataList;
  std::string m_strNextKey;
  std::string m_strProviderType;
  int m_nNext = 0;
  int m_nResult = 0;
  std::string m_strMessage;
  int m_nRequestId = 0;
};

// The 38 texts of one order, in their order.
struct RequestOrderTexts {
  std::string m_strOrderKey;
  std::string m_strTradeType;    // "매수", "매도", "정정", "취소"
  std::string m_strAccount;
  std::string m_strAccountName;
  std::string m_strData1;
  std::string m_strPassword;     // never stored or logged by the data store
  std::string m_strCode;
  std::string m_strData2;
  std::string m_strMarket;
  std::string m_strQuantity;
  std::string m_strPrice;
  std::string m_strPriceType;
  std::string m_strData3;
  std::string m_strData4;        // extent: "전부" in batch orders
  std::string m_strOrderNo;
  std::string m_strOrgOrderNo;
  std::string m_strUserId;
  std::string m_strSecurities;
  std::string m_strOrderTime;    // "%Y%m%d%H%M%S"
  std::string m_strAutoType;     // "수동", "자동", "반자동", "자동정정"
  std::string m_strData5;        // order state text
  std::string m_strData6;        // filled quantity
  std::string m_strData7;        // fill price
  std::string m_strData8;        // unfilled quantity
  std::string m_strData9;
  std::string m_strData10;
  std::string m_strEntryID;
  std::string m_strSymbol;
  std::string m_strDescription;
  std::string m_strSignalType;
  std::string m_strSignalOrder;
  std::string m_strSignalPrice;
  std::string m_strData11;
  std::string m_strSignalTime2;
  std::string m_strSignalTime1;
  std::string m_strSystem;       // strategy name, or "수동주문"
  std::string m_strWorkspace;
  std::string m_strInterval;
};

class CRequestOrder : public CRequest, public RequestOrderTexts {
 public:
  CRequestOrder();
  CRequestOrder(const CRequestOrder&) = default;
  // Copies the 38 texts only; the CRequest part of the target stays.
  CRequestOrder& operator=(const CRequestOrder& other);

  // (instrument code, market text, unused, securities name, user id).
  void SetDefaultData(std::string code, std::string market, std::string unused, std::string securities,
                      std::string user_id);
};

// The order list's holder of one order; owns it.
class CRequestData {
 public:
  explicit CRequestData(std::unique_ptr<CRequestOrder> order) : order_(std::move(order)) {}
  CRequestOrder* GetRequestOrder() const { return order_.get(); }

 private:
  std::unique_ptr<CRequestOrder> order_;
};

// The current local time of winport's clock as "%Y%m%d%H%M%S".
std::string CurrentTimeText();
// Today's date of winport's clock as "%Y%m%d".
std::string TodayText();

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_REQUEST_ORDER_H_
