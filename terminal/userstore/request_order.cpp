#include "terminal/userstore/request_order.h"

#include <limits>

#include "winport/os/clock.h"
#include "winport/base/text.h"

namespace terminal {

std::string CurrentTimeText() {
  // Each order of a signal takes its time: the text is made once per second
  // of whichever clock is installed, per thread.
  thread_local std::int64_t text_second = std::numeric_limits<std::int64_t>::min();
  thread_local std::string text;
  const std::int64_t local_ms = winport::GetClock().LocalMs();
  const std::int64_t second = local_ms / 1000 - (local_ms % 1000 < 0 ? 1 : 0);
  if (second != text_second) {
    const winport::SYSTEMTIME now = winport::LocalMsToSystemTime(local_ms);
    // "%04u%02u%02u%02u%02u%02u" without printf.
    text = winport::ZeroFill(now.wYear, 4) + winport::ZeroFill(now.wMonth, 2) + winport::ZeroFill(now.wDay, 2) +
           winport::ZeroFill(now.wHour, 2) + winport::ZeroFill(now.wMinute, 2) + winport::ZeroFill(now.wSecond, 2);
    text_second = second;
  }
  return text;
}

std::string TodayText() { return CurrentTimeText().substr(0, 8); }

void CRequest::SetRequestMsg(std::string message) { m_strMessage = winport::Trim(message); }

CRequestOrder::CRequestOrder() {
  static const std::string manual = winport::cp949(u8"수동");  // converted once: every order starts here
  m_strAutoType = manual;
}

CRequestOrder& CRequestOrder::operator=(const CRequestOrder& other) {
  static_cast<RequestOrderTexts&>(*this) = other;
  return *this;
}

void CRequestOrder::SetDefaultData(std::string code, std::string market, std::string, std::string securities,
                                   std::string user_id) {
  m_strSymbol = code;
  m_strDescription = std::move(code);
  m_strMarket = std::move(market);
  m_strSecurities = std::move(securities);
  m_strUserId = std::move(user_id);
  m_strSignalTime1 = m_strSignalTime2 = CurrentTimeText();
  m_strSystem = winport::cp949(u8"수동주문");
  m_strData6 = std::string(1, '0');  // (GCC 12 warns wrongly on assigning a short literal)
  m_strSignalType.clear();
  m_strSignalPrice.clear();
  m_strSignalOrder.clear();
  m_strWorkspace.clear();
  m_strInterval.clear();
}

}  // namespace terminal
