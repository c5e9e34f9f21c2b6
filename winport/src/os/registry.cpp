#include "winport/os/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <memory>
#include <unordered_set>
#include <vector>

#include "os/hive.h"
#include "winport/base/bytes.h"
#include "winport/base/debug_output.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace winport {

enum class Hive { kCurrentUser, kLocalMachine };

// An open key: its hive, its path below the hive's root ("" for the root, in
// the case it was stored with) and the rights it was opened with.
struct RegKey {
  Hive hive;
  std::string path;
  REGSAM access;
};

namespace {

RegKey g_current_user{Hive::kCurrentUser, std::string(), KEY_ALL_ACCESS};
RegKey g_local_machine{Hive::kLocalMachine, std::string(), KEY_ALL_ACCESS};

}  // namespace

const HKEY HKEY_CURRENT_USER = &g_current_user;
const HKEY HKEY_LOCAL_MACHINE = &g_local_machine;

namespace {

namespace fs = std::filesystem;
using internal::HiveKey;
using internal::HiveKeys;
using internal::HiveValue;
using internal::IsText;
using internal::JoinPath;
using internal::NormalizePath;
using internal::ParseHive;
using internal::SerializeHive;

// ---- Locked access to a hive file -------------------------------------------

fs::path HiveFolder() { return SandboxRoot() / "registry"; }

const char* HiveName(Hive hive) { return hive == Hive::kCurrentUser ? "HKCU" : "HKLM"; }

fs::path HivePath(Hive hive) { return HiveFolder() / (std::string(HiveName(hive)) + ".reg"); }
// Where a hive file with lines the reader had to skip is kept before the
// hive is saved without them.
fs::path DamagedHivePath(Hive hive) {
  return HiveFolder() / (std::string(HiveName(hive)) + ".reg.corrupt");
}

// The hive's lock, shared or exclusive, or nothing when it cannot be taken.
// The lock lives in a file of its own because a rewrite renames a new hive
// file into place.
std::unique_ptr<FileLock> LockHive(Hive hive, bool exclusive) {
  FileSystem& files = GetFileSystem();
  files.CreateFolders(HiveFolder());
  FileResult<std::unique_ptr<FileLock>> lock =
      files.LockFile(HiveFolder() / (std::string(HiveName(hive)) + ".lock"), exclusive, LockWait::kWait);
  if (!lock.ok()) {
    OutputDebugString("registry: " + lock.status().ToString());
    return nullptr;
  }
  return std::move(*lock);
}

// The error code of a hive file that cannot be read or written, told on the
// debug output.
LONG HiveFileError(const FileStatus& status) {
  OutputDebugString("registry: " + status.ToString());
  return status.error_number() == ENOSPC || status.error_number() == EDQUOT ? ERROR_DISK_FULL
                                                                              : ERROR_ACCESS_DENIED;
}

// Runs `op(keys, changed)` on the hive under its lock.  With `write` the lock
// is exclusive and the hive is saved when `op` succeeds and sets `changed`.
// A hive file that is there but cannot be read fails the call, so a write
// never replaces it with only what the call adds.
template <typename Op>
LONG WithHive(Hive hive, bool write, Op op) {
  const std::unique_ptr<FileLock> lock = LockHive(hive, write);
  if (!lock) return ERROR_ACCESS_DENIED;
  FileSystem& files = GetFileSystem();
  FileResult<std::string> bytes = files.ReadWholeFile(HivePath(hive), FileMode::kShared);
  if (!bytes.ok() && !bytes.status().not_found()) return HiveFileError(bytes.status());
  const std::string text = std::move(bytes).value_or(std::string());
  bool damaged = false;
  HiveKeys keys = ParseHive(text, &damaged);
  bool changed = false;
  const LONG result = op(keys, changed);
  if (write && changed && result == ERROR_SUCCESS) {
    // Nothing is saved over a damaged file before the file is kept aside.
    if (damaged) {
      const FileStatus kept = files.WriteFileAtomically(DamagedHivePath(hive), text, FileMode::kOwnerOnly);
      if (!kept.ok()) return HiveFileError(kept);
    }
    const FileStatus saved = files.WriteFileAtomically(HivePath(hive), SerializeHive(keys), FileMode::kOwnerOnly);
    if (!saved.ok()) return HiveFileError(saved);
  }
  return result;
}

// ---- Handles ----------------------------------------------------------------

struct HandleTable {
  std::mutex mutex;
  std::unordered_set<RegKey*> open;
};

HandleTable& Handles() {
  static HandleTable* table = new HandleTable;
  return *table;
}

// The key behind a handle: a predefined root or one that is still open.
const RegKey* Resolve(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return key;
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  return table.open.count(key) != 0 ? key : nullptr;
}

HKEY NewHandle(Hive hive, std::string path, REGSAM access) {
  auto* key = new RegKey{hive, std::move(path), access};
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  table.open.insert(key);
  return key;
}

// ---- Shared steps of the calls ----------------------------------------------

// Copies a value out with the size rules of the query calls.
LONG CopyValue(const HiveValue& value, DWORD* type, BYTE* data, DWORD* size) {
  if (type != nullptr) *type = value.type;
  const auto needed = static_cast<DWORD>(value.data.size());
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return ERROR_SUCCESS;
  }
  const DWORD room = *size;
  *size = needed;
  if (room < needed) return ERROR_MORE_DATA;
  std::memcpy(data, value.data.data(), needed);
  return ERROR_SUCCESS;
}

// Copies a name and its zero; `size` holds the room and receives the length.
LONG CopyName(std::string_view name, char* buffer, DWORD* size) {
  if (*size <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Reads one value of `subkey` below `base` as a caller with read rights would.
std::optional<HiveValue> ReadValue(const RegKey& base, std::string_view subkey,
                                   std::string_view name) {
  std::optional<HiveValue> found;
  WithHive(base.hive, false, [&](HiveKeys& keys, bool&) {
    HiveKey* key = FindKey(keys, JoinPath(base.path, subkey));
    if (key == nullptr) return ERROR_FILE_NOT_FOUND;
    if (HiveValue* value = FindValue(*key, name)) found = *value;
    return ERROR_SUCCESS;
  });
  return found;
}

// Sets one value of `subkey` below `base`.  With `create` the key and its
// parents are made when missing, which needs KEY_CREATE_SUB_KEY on `base`;
// otherwise the value goes on `base` itself, which needs KEY_SET_VALUE.
LONG WriteValue(const RegKey& base, std::string_view subkey, bool create, HiveValue value) {
  if (!create && (base.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (IsText(value.type)) {
    value.data.resize(std::min(value.data.find('\0'), value.data.size()));
    value.data += '\0';
  }
  const std::string path = JoinPath(base.path, subkey);
  return WithHive(base.hive, true, [&](HiveKeys& keys, bool& changed) {
    HiveKey* key = FindKey(keys, path);
    if (key == nullptr) {
      if (!create || FindKey(keys, base.path) == nullptr) return ERROR_KEY_DELETED;
      if ((base.access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
      key = &keys[AddKey(keys, path)];
    }
    SetValue(*key, std::move(value));
    changed = true;
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG RegOpenKeyEx(HKEY key, const char* subkey, DWORD /*options*/, REGSAM sam, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  const std::string path = JoinPath(base->path, subkey != nullptr ? subkey : "");
  std::string stored;
  const LONG status = WithHive(base->hive, false, [&](HiveKeys& keys, bool&) {
    const HiveKey* found = FindKey(keys, path);
    if (found == nullptr) return ERROR_FILE_NOT_FOUND;
    stored = found->path;
    return ERROR_SUCCESS;
  });
  if (status == ERROR_SUCCESS) *result = NewHandle(base->hive, std::move(stored), sam);
  return status;
}

LONG RegCreateKeyEx(HKEY key, const char* subkey, DWORD /*reserved*/, char* /*class_name*/,
                    DWORD /*options*/, REGSAM sam, const void* /*security*/, HKEY* result,
                    DWORD* disposition) {
  if (result == nullptr || subkey == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  const std::string path = JoinPath(base->path, subkey);
  std::string stored;
  bool created = false;
  const LONG status = WithHive(base->hive, true, [&](HiveKeys& keys, bool& changed) {
    if (const HiveKey* found = FindKey(keys, path)) {
      stored = found->path;
      return ERROR_SUCCESS;
    }
    if (FindKey(keys, base->path) == nullptr) return ERROR_KEY_DELETED;
    if ((base->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
    stored = keys[AddKey(keys, path)].path;
    created = changed = true;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  *result = NewHandle(base->hive, std::move(stored), sam);
  if (disposition != nullptr)
    *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                     DWORD* size) {
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  if ((base->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  return WithHive(base->hive, false, [&](HiveKeys& keys, bool&) {
    HiveKey* found = FindKey(keys, base->path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    const HiveValue* value = FindValue(*found, name != nullptr ? name : "");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    return CopyValue(*value, type, data, size);
  });
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                   DWORD size) {
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  if (data == nullptr && size > 0) return ERROR_INVALID_PARAMETER;
  HiveValue value{name != nullptr ? name : "", type, std::string()};
  if (data != nullptr) value.data.assign(reinterpret_cast<const char*>(data), size);
  return WriteValue(*base, "", false, std::move(value));
}

LONG RegDeleteValue(HKEY key, const char* name) {
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  if ((base->access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  return WithHive(base->hive, true, [&](HiveKeys& keys, bool& changed) {
    HiveKey* found = FindKey(keys, base->path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    const HiveValue* value = FindValue(*found, name != nullptr ? name : "");
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    found->values.erase(found->values.begin() + (value - found->values.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY key, const char* subkey) {
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  if (subkey == nullptr || NormalizePath(subkey).empty()) return ERROR_INVALID_PARAMETER;
  if ((base->access & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
  const std::string path = JoinPath(base->path, subkey);
  return WithHive(base->hive, true, [&](HiveKeys& keys, bool& changed) {
    const HiveKey* found = FindKey(keys, path);
    if (found == nullptr) return ERROR_FILE_NOT_FOUND;
    if (!ChildNames(keys, path).empty()) return ERROR_ACCESS_DENIED;
    keys.erase(keys.begin() + (found - keys.data()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  HandleTable& table = Handles();
  std::lock_guard lock(table.mutex);
  if (table.open.erase(key) == 0) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* /*reserved*/,
                  char* /*class_name*/, DWORD* /*class_size*/, FILETIME* /*last_write_time*/) {
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  if ((base->access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
  if (name == nullptr || name_size == nullptr) return ERROR_INVALID_PARAMETER;
  return WithHive(base->hive, false, [&](HiveKeys& keys, bool&) {
    if (FindKey(keys, base->path) == nullptr) return ERROR_KEY_DELETED;
    const std::vector<std::string> children = ChildNames(keys, base->path);
    if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
    return CopyName(children[index], name, name_size);
  });
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* /*reserved*/,
                  DWORD* type, BYTE* data, DWORD* data_size) {
  const RegKey* base = Resolve(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  if ((base->access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (name == nullptr || name_size == nullptr || (data != nullptr && data_size == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  return WithHive(base->hive, false, [&](HiveKeys& keys, bool&) {
    const HiveKey* found = FindKey(keys, base->path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    const HiveValue& value = found->values[index];
    const LONG status = CopyName(value.name, name, name_size);
    return status != ERROR_SUCCESS ? status : CopyValue(value, type, data, data_size);
  });
}

std::optional<std::string> RegReadText(HKEY root, std::string_view subkey, std::string_view name) {
  const RegKey* base = Resolve(root);
  if (base == nullptr) return std::nullopt;
  const std::optional<HiveValue> value = ReadValue(*base, subkey, name);
  if (!value || !IsText(value->type)) return std::nullopt;
  return value->data.substr(0, value->data.find('\0'));
}

bool RegWriteText(HKEY root, std::string_view subkey, std::string_view name,
                  std::string_view value) {
  const RegKey* base = Resolve(root);
  return base != nullptr &&
         WriteValue(*base, subkey, true,
                    HiveValue{std::string(name), REG_SZ, std::string(value)}) == ERROR_SUCCESS;
}

std::optional<DWORD> RegReadDword(HKEY root, std::string_view subkey, std::string_view name) {
  const RegKey* base = Resolve(root);
  if (base == nullptr) return std::nullopt;
  const std::optional<HiveValue> value = ReadValue(*base, subkey, name);
  if (!value || value->type != REG_DWORD || value->data.size() != 4) return std::nullopt;
  return little_endian::Load32(value->data, 0);
}

bool RegWriteDword(HKEY root, std::string_view subkey, std::string_view name, DWORD value) {
  const RegKey* base = Resolve(root);
  if (base == nullptr) return false;
  std::string data(4, '\0');
  little_endian::Store32(data, 0, value);
  return WriteValue(*base, subkey, true,
                    HiveValue{std::string(name), REG_DWORD, std::move(data)}) == ERROR_SUCCESS;
}

}  // namespace winport
