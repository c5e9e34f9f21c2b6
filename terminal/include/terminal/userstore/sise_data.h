// CSiseDataManager: the quote cache, item code to eleven price texts, in
// memory and process-wide.
//
// Kinds: 0 current price, 1-5 the first price group, 6-10 the second.  An
// unknown code or kind reads as "".  UI thread only.
#ifndef TERMINAL_USERSTORE_SISE_DATA_H_
#define TERMINAL_USERSTORE_SISE_DATA_H_

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace terminal {

class CSiseData {
 public:
  static constexpr int kKinds = 11;
  std::string GetPrice(int kind) const;
  void SetPrice(int kind, std::string price);
  bool HasQuote() const;

 private:
  std::array<std::string, kKinds> prices_;
};

using SiseDataMap = std::map<std::string, std::unique_ptr<CSiseData>, std::less<>>;

class CSiseDataManager {
 public:
  static CSiseDataManager& Instance();

  // 1 when the code was not cached yet (an empty entry is made), else 0.
  int AddSiseData(std::string_view code);
  // Accepts a code it does not hold.
  void DeleteSiseData(std::string_view code);
  // Stores a price of a cached code; 0 for an unknown code or kind.
  int SetSiseData(std::string_view code, int kind, std::string price);
  std::string GetSiseData(std::string_view code, int kind) const;
  // The cache's map, or null when nothing is cached.
  const SiseDataMap* GetSiseDataList() const { return cache_.empty() ? nullptr : &cache_; }
  // The code's entry, or null when no quote is held for it.
  const CSiseData* GetSiseClass(std::string_view code) const;
  void Clear() { cache_.clear(); }

 private:
  SiseDataMap cache_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_SISE_DATA_H_
