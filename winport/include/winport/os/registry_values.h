// The types of registry values, with the platform's values: what the
// registry (registry.h) stores and its hive file records.
#ifndef WINPORT_REGISTRY_VALUES_H_
#define WINPORT_REGISTRY_VALUES_H_

#include "winport/base/types.h"

namespace winport {

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

}  // namespace winport

#endif  // WINPORT_REGISTRY_VALUES_H_
