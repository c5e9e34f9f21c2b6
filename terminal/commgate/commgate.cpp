/*
 * Gives screens plain functions for sending requests and registering for real-time data. Each
 * checks its arguments and passes the work to the single TradingLink or to the registry it owns.
 * The removal calls return 1 once the type is accepted, even if no entry matched.
 */
#include "terminal/commgate/commgate.h"

#include <span>

#include "trading_link.h"
#include "winport/base/bytes.h"

namespace terminal {

void TR_REQUEST_INFO::SetTrCode(std::string_view code) {
  winport::PutBytes(std::span(tr_code), winport::Field{0, sizeof tr_code}, code, '\0');
}

std::string TR_REQUEST_INFO::TrCode() const {
  return std::string(winport::FieldText(std::span(tr_code), winport::Field{0, sizeof tr_code}));
}

void TR_REQUEST_INFO::SetBody(std::string bytes) {
  // The length is taken before the move, which leaves `bytes` without its contents.
  body_length = static_cast<DWORD>(bytes.size());
  body = std::move(bytes);
}

char CommRequestData(HWND /*window*/, TrRequestList requests, int, int, int, int) {
  if (requests.empty()) return kCommRefused;
  // The whole list is checked before anything is sent, so one bad request refuses all of them. A
  // body longer than body_length passes; Send cuts it.
  for (const auto& request : requests) {
    if (!request || request->reply_windows.empty() || request->body.size() < request->body_length) {
      return kCommRefused;
    }
  }
  for (const auto& request : requests) {
    // Send fails only when the link's window cannot be created. A lost connection still counts as
    // sent and is answered later with a refused reply.
    if (!TradingLink::Instance().Send(*request)) return kCommRefused;
  }
  return kCommSent;
}

int CommSetBrod(HWND window, int type, std::unique_ptr<RealRegistration> registration) {
  if (!registration || (type != kRealOrderNotice && type != kRealQuote)) return 0;
  TradingLink::Instance().registry().Add(window, type, *registration);
  return 1;
}

int CommRemoveBrod(HWND window) {
  TradingLink::Instance().registry().RemoveWindow(window);
  return 1;
}

int CommRemoveBrodPart(HWND window, int type, std::vector<std::string> codes) {
  if (type != kRealQuote) return 0;
  TradingLink::Instance().registry().RemoveQuoteKeys(window, codes);
  return 1;
}

int CommRemoveContract(HWND window, int type, std::vector<std::string> kinds, std::vector<std::string> keys) {
  if (type != kRealOrderNotice) return 0;
  RealRegistry& registry = TradingLink::Instance().registry();
  // Comparing through c_str() stops at the first zero, so "ALL" in a zero-filled buffer still
  // counts.
  const bool everything = kinds.size() == 1 && keys.size() == 1 && std::string_view(kinds[0].c_str()) == "ALL" &&
                          std::string_view(keys[0].c_str()) == "0";
  if (everything) {
    registry.RemoveAllNotices(window);  // its quote registrations stay
  } else {
    registry.RemovePairs(window, kinds, keys);
  }
  return 1;
}

int CommRemoveContractClose(HWND window, int type, std::vector<std::string> keys, std::vector<std::string>) {
  if (type != kRealOrderNotice) return 0;
  TradingLink::Instance().registry().RemoveNoticeKeys(window, keys);
  return 1;
}

int CommGetRealData(HWND, std::vector<std::string> keys, std::vector<std::string>*, RealDataRecord* record) {
  if (!record) return 0;
  *record = RealDataRecord{};
  if (keys.empty()) return 0;
  // Only the first key is looked up, in the form KeyOf builds: record kind, then key.
  const RealDataRecord* last = TradingLink::Instance().registry().Last(keys[0]);
  if (!last) return 0;
  *record = *last;
  return 1;
}

void CommSetServer(std::string host, std::uint16_t port) { TradingLink::Instance().SetServer(std::move(host), port); }

void CommShutdown() { TradingLink::Instance().Shutdown(); }

}  // namespace terminal
