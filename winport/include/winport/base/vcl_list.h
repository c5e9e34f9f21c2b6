// An ordered list in the manner of the VCL's list class: items are kept in
// the order they were added, addressed by int index, and looked up and removed
// by value.  An index outside the list raises ListError with the class
// library's text "List index out of bounds (n)".
//
// A list of std::unique_ptr owns its objects: an item that is deleted or left
// when the list is destroyed is destroyed with it, as the owning lists of
// those packages do in their notification hook.
//
// A List belongs to whoever holds it and is not locked; use it from one
// thread at a time.
#ifndef WINPORT_VCL_LIST_H_
#define WINPORT_VCL_LIST_H_

#include <algorithm>
#include <concepts>
#include <utility>
#include <vector>

#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace winport {

template <typename T>
class List {
 public:
  int Count() const { return static_cast<int>(items_.size()); }

  // Appends and returns the new item's index.
  int Add(T item) {
    items_.push_back(std::move(item));
    return Count() - 1;
  }

  // Inserts before `index`; Count() appends.
  void Insert(int index, T item) {
    if (index != Count()) CheckIndex(index);
    items_.insert(items_.begin() + index, std::move(item));
  }

  // Removes (and, for owned objects, destroys) the item at `index`.
  void Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
  }

  void Clear() { items_.clear(); }

  T& operator[](int index) {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)];
  }
  const T& operator[](int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)];
  }

  // The first index holding `item`, or -1.
  int IndexOf(const T& item) const
    requires std::equality_comparable<T>
  {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }

  // Removes the first item equal to `item`; returns its index, or -1.
  int Remove(const T& item)
    requires std::equality_comparable<T>
  {
    const int index = IndexOf(item);
    if (index >= 0) items_.erase(items_.begin() + index);
    return index;
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  void CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw ListError(Format("List index out of bounds (%d)", index));
  }

  std::vector<T> items_;
};

}  // namespace winport

#endif  // WINPORT_VCL_LIST_H_
