/*
 * Keeps the subscriptions as a two-level search: a condition code leads to an item, and window and
 * market lead to an entry within it. Regist and Unregist on the list find the item first and leave
 * the reference counting to it. The look-ups walk the same entries and read only the live ones.
 * Searches are linear, and an index holds only until the next insertion or deletion.
 */
#include "search_list.h"

#include <new>

#include "pickscan/search_common.h"

namespace pickscan {

int TVLSearchItem::Find(winport::HWND window, char market, bool from_end) const {
  for (int step = 0; step < Count(); ++step) {
    const int index = from_end ? Count() - 1 - step : step;
    const TVLSearchData& data = *entries_[index];
    if (data.window == window && data.market == market) return index;
  }
  return -1;
}

int TVLSearchItem::Add(winport::HWND window, char market) {
  auto data = std::make_unique<TVLSearchData>();
  data->window = window;
  data->market = market;
  return Add(std::move(data));
}

// Ownership passes in either way: a duplicate is destroyed on return and adds exactly one
// reference, whatever count it carried.
int TVLSearchItem::Add(std::unique_ptr<TVLSearchData> data) {
  const int index = Find(data->window, data->market, false);
  if (index < 0) return entries_.Add(std::move(data));
  ++entries_[index]->ref_count;
  return index;
}

void TVLSearchItem::Insert(int index, std::unique_ptr<TVLSearchData> data) {
  const int existing = Find(data->window, data->market, false);
  if (existing >= 0) {
    ++entries_[existing]->ref_count;
  } else {
    entries_.Insert(index, std::move(data));
  }
}

void TVLSearchItem::Assign(const TVLSearchItem& other) {
  // Without this test, assigning an item to itself would clear the entries before they are copied.
  if (&other == this) return;
  code_ = other.code_;
  entries_.Clear();
  for (const auto& data : other.entries_) entries_.Add(std::make_unique<TVLSearchData>(*data));
}

int TVLSearchItem::Unregist(winport::HWND window, char market) {
  const int index = Find(window, market, true);
  if (index < 0) return 0;
  // The count is kept in a local because Delete destroys the entry that holds it. Two
  // registrations followed by two calls return 1, then 0 with the entry gone.
  const int count = --entries_[index]->ref_count;
  if (count < 1) entries_.Delete(index);
  return count;
}

int TVLSearchItem::CountBy(char market) const {
  int count = 0;
  // The match is literal: with entries for '0' and '1', asking for '1' counts one and asking for
  // kAnyMarket counts two.
  for (const auto& data : entries_) count += data->IsLive() && data->IsOfMarket(market);
  return count;
}

int TVLSearchItem::GetHandleList(char market, HandleList& list, bool append) const {
  if (!append) list.Clear();
  for (const auto& data : entries_) {
    if (data->IsLive() && data->IsOfMarket(market)) list.Add(data->window);
  }
  return list.Count();
}

char TVLSearchItem::GetReqMarketType() const {
  bool one = false;
  bool two = false;
  for (const auto& data : entries_) {
    if (!data->IsLive()) continue;
    // An entry for '0' differs from both single markets, so it sets both flags and alone yields
    // '0', just as one entry for '1' plus one for '2' does.
    one |= data->market != kMarketTwo;
    two |= data->market != kMarketOne;
  }
  if (one && two) return '0';
  if (one) return kMarketOne;
  if (two) return kMarketTwo;
  return 0;
}

int TVLSearchList::Add(std::int32_t code) {
  const int index = CodeOf(code);
  if (index >= 0) return index;
  return items_.Add(std::make_unique<TVLSearchItem>(code));
}

void TVLSearchList::Insert(int index, std::unique_ptr<TVLSearchItem> item) {
  if (CodeOf(item->code()) < 0) items_.Insert(index, std::move(item));
}

void TVLSearchList::Assign(const TVLSearchList& other) {
  if (&other == this) return;
  items_.Clear();
  for (const auto& item : other.items_) {
    auto copy = std::make_unique<TVLSearchItem>();
    copy->Assign(*item);
    items_.Add(std::move(copy));
  }
}

int TVLSearchList::CodeOf(std::int32_t code) const {
  for (int index = Count() - 1; index >= 0; --index) {
    if (items_[index]->code() == code) return index;
  }
  return -1;
}

bool TVLSearchList::IsExists(std::int32_t code, char market) const {
  for (const auto& item : items_) {
    if ((code == 0 || item->code() == code) && item->IsExists(market)) return true;
  }
  return false;
}

int TVLSearchList::GetHandleList(char market, HandleList& list, bool append) const {
  if (!append) list.Clear();
  // Append is true here, since otherwise each item would clear the windows gathered from the items
  // before it.
  for (const auto& item : items_) item->GetHandleList(market, list, true);
  return list.Count();
}

void TVLSearchList::Regist(std::int32_t code, winport::HWND window, char market) {
  int index;
  try {
    index = Add(code);
  } catch (const std::bad_alloc&) {
    throw winport::VclException("Regist failed");
  }
  items_[index]->Regist(window, market);
}

int TVLSearchList::Unregist(std::int32_t code, winport::HWND window, char market) {
  const int index = CodeOf(code);
  if (index < 0) return 0;
  const int result = items_[index]->Unregist(window, market);
  // This follows the item's own Unregist, which may have deleted its last entry; the result is
  // already saved when the item goes.
  if (items_[index]->Count() == 0) items_.Delete(index);
  return result;
}

}  // namespace pickscan
