// The quote path of the screen: the strategies' item codes in the data
// store's quote cache, the snapshot TR "pibofidf" for the cached codes (at
// the start of automatic ordering, and for one code when a strategy's code
// changes), one real-time quote subscription per code that its reply names,
// and the real-time quote records into the cache.  The automatic re-orders
// and the batch square read the cache.
//
// Owned by the view, whose window the replies and records come to; UI thread.
#ifndef TRADEPILOT_QUOTE_PATH_H_
#define TRADEPILOT_QUOTE_PATH_H_

#include <string>
#include <vector>

#include "terminal/commgate/tr_records.h"
#include "winport/ui/window.h"

namespace tradepilot {

class QuotePath {
 public:
  // `view`: the window the replies and records come to; `window_id`: its id
  // in the requests.
  QuotePath(const winport::Window& view, winport::BYTE window_id);

  // Quote cache entries for the strategies' codes.
  void RegisterStrategySymbols();
  // The snapshot TR for every cached code, or for `codes` (zero-filled
  // buffers, see CodeBuffer).
  void RequestAllQuotes();
  void RequestQuotes(std::vector<std::string> codes);
  // The snapshot reply: prices into the cache, and a subscription per code.
  int OnQuoteReply(const terminal::TR_REPLY_INFO* reply);
  // Subscribes `code` to real-time quotes (never twice) / ends that.
  void CommReal(const std::string& code);
  void RemoveQuoteRegistration(const std::string& code);
  // UM_REALDATA: the record of the real-time key `key` into the cache.
  winport::LRESULT OnRealData(const char* key);
  // The view's end: the codes of the start-up request are let go.
  void ReleaseCodes() { m_vecSiseCodes.clear(); }

 private:
  const winport::Window& view_;
  winport::BYTE window_id_;
  // The codes of the start-up request.
  std::vector<std::string> m_vecSiseCodes;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_QUOTE_PATH_H_
