// The subscription lists: which windows follow which search condition, and
// for which market.
//
// A TVLSearchData is one window's subscription to one condition in one market
// ('0' all markets, '1' or '2' one market), with a reference count: the same
// window subscribing again counts up instead of adding a second entry.  A
// TVLSearchItem holds every subscription to one condition code, a
// TVLSearchList one item per code.  Both own their entries.  A subscription
// whose count falls below 1 is deleted at once, and a code left without
// subscriptions leaves the list at once, so no dead entries stay behind.
//
// Market arguments of the look-ups take 0 (the value, not '0') for "any
// market".  The lists are not locked; the search client uses them from its one
// thread.
#ifndef PICKSCAN_SEARCH_LIST_H_
#define PICKSCAN_SEARCH_LIST_H_

#include <cstdint>
#include <memory>

#include "winport/base/types.h"
#include "winport/base/vcl_list.h"

namespace pickscan {

// A market argument that matches every market.
inline constexpr char kAnyMarket = 0;

using HandleList = winport::List<winport::HWND>;

struct TVLSearchData {
  std::int32_t ref_count = 1;
  winport::HWND window = 0;
  char market = 0;

  bool IsLive() const { return ref_count > 0; }
  bool IsOfMarket(char wanted) const { return wanted == kAnyMarket || market == wanted; }
};

class TVLSearchItem {
 public:
  TVLSearchItem() = default;
  explicit TVLSearchItem(std::int32_t code) : code_(code) {}

  std::int32_t code() const { return code_; }
  int Count() const { return entries_.Count(); }
  const TVLSearchData& operator[](int index) const { return *entries_[index]; }

  // Counts up the window's subscription in `market`, or appends a new one;
  // returns its index.
  int Add(winport::HWND window, char market);
  // A ready subscription: counts up the one with the same window and market
  // instead when there is one.  Returns its index.
  int Add(std::unique_ptr<TVLSearchData> data);
  void Insert(int index, std::unique_ptr<TVLSearchData> data);
  // Becomes a copy of `other`: its code and its subscriptions.
  void Assign(const TVLSearchItem& other);

  int Regist(winport::HWND window, char market) { return Add(window, market); }
  // Counts down the last matching subscription and deletes it when its count
  // falls below 1; returns the new count, 0 when none matches.
  int Unregist(winport::HWND window, char market);

  bool IsExists(char market) const { return CountBy(market) > 0; }
  int CountBy(char market) const;
  // Puts the windows of the live subscriptions of `market` into `list`, in
  // order, after clearing it unless `append`; returns the list's count.
  int GetHandleList(char market, HandleList& list, bool append) const;
  // '0' when the live subscriptions want both markets, '1' or '2' when only
  // one, 0 when there is none.
  char GetReqMarketType() const;

 private:
  // Index of the subscription of `window` in `market`, the first or (from_end)
  // the last; -1 when none.
  int Find(winport::HWND window, char market, bool from_end) const;

  std::int32_t code_ = 0;
  winport::List<std::unique_ptr<TVLSearchData>> entries_;
};

class TVLSearchList {
 public:
  int Count() const { return items_.Count(); }
  const TVLSearchItem& operator[](int index) const { return *items_[index]; }

  // Index of the item for `code`, appending a new one when there is none.
  int Add(std::int32_t code);
  // The same for the code of `item` (only its code is used).
  int Add(const TVLSearchItem& item) { return Add(item.code()); }
  // Inserts `item` at `index` unless its code is present already.
  void Insert(int index, std::unique_ptr<TVLSearchItem> item);
  void Assign(const TVLSearchList& other);

  // Index of the item for `code`, searched from the end; -1 when none.
  int CodeOf(std::int32_t code) const;
  // A live subscription of `market` under `code`; code 0 looks under every code.
  bool IsExists(std::int32_t code, char market) const;
  // As TVLSearchItem::GetHandleList, over every item.
  int GetHandleList(char market, HandleList& list, bool append) const;

  // Subscribes; raises winport::VclException("Regist failed") when no item
  // can be had for the code.
  void Regist(std::int32_t code, winport::HWND window, char market);
  // Unsubscribes one reference and removes the item when nothing is left;
  // returns the item's result, 0 when the code is unknown.
  int Unregist(std::int32_t code, winport::HWND window, char market);

 private:
  winport::List<std::unique_ptr<TVLSearchItem>> items_;
};

}  // namespace pickscan

#endif  // PICKSCAN_SEARCH_LIST_H_
