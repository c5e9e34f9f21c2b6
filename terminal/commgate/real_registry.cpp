/*
 * Holds a flat list of registrations in the order they were made, and the last record of each
 * real-time key. Add stores normalised kinds and keys, so removal has to normalise its arguments
 * before comparing. Recipients runs every entry through Matches to find the windows for a push,
 * whose key is compared exactly as it arrived.
 */
#include "real_registry.h"

#include <algorithm>

#include "winport/base/text.h"
#include "winport/ui/window.h"

namespace terminal {
namespace {

// Screens hand keys over in zero-filled buffers; what counts is the text up to
// the first zero, without surrounding blanks.
std::string Normalised(const std::string& text) {
  // Without a zero, find gives npos and substr keeps the whole text. "A1 " followed by zeros
  // becomes "A1".
  return winport::Trim(std::string_view(text).substr(0, text.find('\0')));
}

// `value` must already be normalised; only the list's elements are normalised here.
bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& v) { return Normalised(v) == value; });
}

}  // namespace

void RealRegistry::Add(HWND window, int type, const RealRegistration& registration) {
  // Every kind is combined with every key: two kinds and three keys make six entries, and an empty
  // list on either side makes none. Entries already present are not added again.
  for (const std::string& raw_kind : registration.kinds) {
    for (const std::string& raw_key : registration.keys) {
      Entry entry{window, type, Normalised(raw_kind), Normalised(raw_key)};
      const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.window == entry.window && e.type == entry.type && e.kind == entry.kind && e.key == entry.key;
      });
      if (!known) entries_.push_back(std::move(entry));
    }
  }
}

void RealRegistry::RemoveWindow(HWND window) {
  std::erase_if(entries_, [&](const Entry& e) { return e.window == window; });
}

void RealRegistry::RemoveQuoteKeys(HWND window, const std::vector<std::string>& keys) {
  std::erase_if(entries_, [&](const Entry& e) {
    return e.window == window && e.type == kRealQuote && Contains(keys, e.key);
  });
}

void RealRegistry::RemovePairs(HWND window, const std::vector<std::string>& kinds,
                               const std::vector<std::string>& keys) {
  // Kinds and keys are paired by position, unlike in Add. With three kinds and two keys, two pairs
  // are removed and the third kind is ignored.
  const std::size_t pairs = std::min(kinds.size(), keys.size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::string kind = Normalised(kinds[i]);
    const std::string key = Normalised(keys[i]);
    std::erase_if(entries_, [&](const Entry& e) {
      return e.window == window && e.type == kRealOrderNotice && e.kind == kind && e.key == key;
    });
  }
}

void RealRegistry::RemoveAllNotices(HWND window) {
  std::erase_if(entries_, [&](const Entry& e) { return e.window == window && e.type == kRealOrderNotice; });
}

void RealRegistry::RemoveNoticeKeys(HWND window, const std::vector<std::string>& keys) {
  std::erase_if(entries_, [&](const Entry& e) {
    return e.window == window && e.type == kRealOrderNotice && Contains(keys, e.key);
  });
}

void RealRegistry::Clear() {
  entries_.clear();
  last_.clear();
}

bool RealRegistry::Matches(const Entry& entry, const RealPushFrame& push) {
  if (entry.type != push.real_type) return false;
  if (entry.type == kRealQuote) {
    // A quote's kind is a set of characters: "AB" takes record kinds 'A' and 'B'. A notice needs a
    // kind of exactly one character, or the pair "ALL" and "0", which takes every notice.
    return entry.kind.find(static_cast<char>(push.record_kind)) != std::string::npos && entry.key == push.key;
  }
  if (entry.kind == "ALL" && entry.key == "0") return true;
  return entry.kind.size() == 1 && entry.kind[0] == static_cast<char>(push.record_kind) && entry.key == push.key;
}

std::vector<HWND> RealRegistry::Recipients(const RealPushFrame& push) {
  std::erase_if(entries_, [](const Entry& e) { return !winport::IsWindow(e.window); });
  std::vector<HWND> windows;
  for (const Entry& entry : entries_) {
    if (Matches(entry, push) && std::find(windows.begin(), windows.end(), entry.window) == windows.end()) {
      windows.push_back(entry.window);
    }
  }
  return windows;
}

std::string RealRegistry::KeyOf(const RealPushFrame& push) {
  // Record kind 'A' with key "100" gives "A100", so equal keys of different kinds keep separate
  // records.
  return std::string(1, static_cast<char>(push.record_kind)) + push.key;
}

const RealDataRecord& RealRegistry::Remember(RealDataRecord record) {
  // The key is read here before the record is moved. The reference stays valid until Clear, but
  // the next record of the same key overwrites what it refers to.
  RealDataRecord& stored = last_[record.key];
  stored = std::move(record);
  return stored;
}

const RealDataRecord* RealRegistry::Last(const std::string& key) const {
  auto it = last_.find(Normalised(key));
  return it == last_.end() ? nullptr : &it->second;
}

}  // namespace terminal
