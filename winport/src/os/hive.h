// A registry hive in memory and as text (internal to winport).
//
// A hive is a flat list of keys, each with its full "\"-separated path and
// its values; parents come before their children and the root ("") is always
// first.  Names compare without ASCII case.  ParseHive and SerializeHive
// convert it to and from the hive file's text; they are pure functions.  The
// registry calls hold the hive file's lock around them; nothing here is
// shared.
#ifndef WINPORT_SRC_HIVE_H_
#define WINPORT_SRC_HIVE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "winport/os/registry.h"

namespace winport::internal {

struct HiveValue {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct HiveKey {
  std::string path;
  std::vector<HiveValue> values;  // in the order they were first set
};

using HiveKeys = std::vector<HiveKey>;

inline bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// "\"-separated components without empty ones; JoinPath joins two paths.
std::string NormalizePath(std::string_view path);
std::string JoinPath(std::string_view base, std::string_view subkey);

HiveKey* FindKey(HiveKeys& keys, std::string_view path);
HiveValue* FindValue(HiveKey& key, std::string_view name);
// Adds `path` (normalized) and its missing parents; returns its index.
std::size_t AddKey(HiveKeys& keys, std::string_view path);
// Replaces the value of that name in its place, or adds it at the end.
void SetValue(HiveKey& key, HiveValue value);
// The direct children of `path` by their last component, in case-insensitive order.
std::vector<std::string> ChildNames(const HiveKeys& keys, std::string_view path);

// Reads every line it can: a line that cannot be read is skipped (a key line
// with the values under it), and so is a missing header; `damaged`, when
// given, tells whether anything was skipped.
HiveKeys ParseHive(std::string_view bytes, bool* damaged = nullptr);
std::string SerializeHive(const HiveKeys& keys);

}  // namespace winport::internal

#endif  // WINPORT_SRC_HIVE_H_
