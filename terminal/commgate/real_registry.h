// Which window gets which real-time record: the registrations of CommSetBrod
// and the last record of every real-time key, for CommGetRealData.
//
// Owned by the communication library's link; UI thread only.
#ifndef TERMINAL_COMMGATE_REAL_REGISTRY_H_
#define TERMINAL_COMMGATE_REAL_REGISTRY_H_

#include <map>
#include <string>
#include <vector>

#include "terminal/commgate/tr_records.h"
#include "terminal/commgate/trading_frame.h"

namespace terminal {

class RealRegistry {
 public:
  void Add(HWND window, int type, const RealRegistration& registration);
  void RemoveWindow(HWND window);
  // Type-85 entries of `window` whose key is one of `keys`.
  void RemoveQuoteKeys(HWND window, const std::vector<std::string>& keys);
  // Type-67 entries of `window` matching each (kind, key) pair.
  void RemovePairs(HWND window, const std::vector<std::string>& kinds, const std::vector<std::string>& keys);
  void RemoveAllNotices(HWND window);
  // Type-67 entries of `window` whose key is one of `keys`.
  void RemoveNoticeKeys(HWND window, const std::vector<std::string>& keys);
  void Clear();

  // The live windows a push goes to, each once, in registration order;
  // entries of windows that no longer exist are dropped on the way.
  std::vector<HWND> Recipients(const RealPushFrame& push);

  // Keeps `record` as the last one of its key; returns the stored copy.
  const RealDataRecord& Remember(RealDataRecord record);
  const RealDataRecord* Last(const std::string& key) const;

  // The real-time key of a push: a quote's record kind and item code; a
  // notice's account or code.
  static std::string KeyOf(const RealPushFrame& push);

 private:
  struct Entry {
    HWND window;
    int type;
    std::string kind;
    std::string key;
  };
  static bool Matches(const Entry& entry, const RealPushFrame& push);

  std::vector<Entry> entries_;
  std::map<std::string, RealDataRecord> last_;
};

}  // namespace terminal

#endif  // TERMINAL_COMMGATE_REAL_REGISTRY_H_
