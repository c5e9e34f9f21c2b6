// The registry: keys and values in file-backed hives shared between processes.
//
// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are text files under the sandbox
// root (registry/HKCU.reg, registry/HKLM.reg).  Every call reads its hive
// under a shared lock and every change rewrites it atomically under an
// exclusive lock, so a value written by one process is read by the next call
// of any other.  Key paths are "\"-separated and compare without ASCII case;
// intermediate keys are created with the key below them.  Texts are CP949.
// A line of a hive file that cannot be read is skipped and every other key
// kept; the damaged file is kept as registry/HKCU.reg.corrupt (or HKLM) before
// the next change rewrites the hive without that line.
// Hive files are owner-only.  A hive file that cannot be read or written
// fails the call with ERROR_ACCESS_DENIED (ERROR_DISK_FULL when the disk is
// full), leaves the file as it was and tells why on the debug output.
//
// Functions carry the original platform's meaning and error codes.  A handle
// from RegOpenKeyEx or RegCreateKeyEx belongs to its caller until
// RegCloseKey; the predefined roots are never closed.  A handle may be used
// from any thread, but not while another thread closes it.
#ifndef WINPORT_REGISTRY_H_
#define WINPORT_REGISTRY_H_

#include <optional>
#include <string>
#include <string_view>

#include "winport/base/types.h"

namespace winport {

using HKEY = struct RegKey*;
using REGSAM = DWORD;
struct FILETIME;

extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

// Access rights.  A change through a handle without the right it needs gives
// ERROR_ACCESS_DENIED: KEY_SET_VALUE to set or delete values,
// KEY_CREATE_SUB_KEY to create or delete subkeys.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// A handle whose key another caller has deleted.

// Opens `subkey` of `key` (null or "" opens `key` again) when it exists;
// ERROR_FILE_NOT_FOUND otherwise.
LONG RegOpenKeyEx(HKEY key, const char* subkey, DWORD options, REGSAM sam, HKEY* result);

// Opens `subkey`, creating it and its missing parents first.  `disposition`
// (may be null) tells REG_CREATED_NEW_KEY from REG_OPENED_EXISTING_KEY.  The
// class, options and security arguments are accepted and ignored.
LONG RegCreateKeyEx(HKEY key, const char* subkey, DWORD reserved, char* class_name, DWORD options,
                    REGSAM sam, const void* security, HKEY* result, DWORD* disposition);

// Reads value `name` (null or "" is the key's default value).  `size` holds
// the buffer's size and receives the value's; a null `data` asks only the
// size, a small buffer gives ERROR_MORE_DATA.  A REG_SZ's size counts its
// terminating zero.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);

// Sets value `name`.  REG_SZ and REG_EXPAND_SZ are stored up to their first
// zero and always with a terminating zero, whatever `size` says.
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size);

LONG RegDeleteValue(HKEY key, const char* name);

// Deletes `subkey` and its values; a key that has subkeys is refused with
// ERROR_ACCESS_DENIED.
LONG RegDeleteKey(HKEY key, const char* subkey);

LONG RegCloseKey(HKEY key);

// The name of the index-th subkey, in case-insensitive name order.
// `name_size` holds the buffer's size in bytes and receives the name's length
// without its zero; ERROR_NO_MORE_ITEMS past the last.  The class and time
// arguments are accepted and left alone.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved = nullptr,
                  char* class_name = nullptr, DWORD* class_size = nullptr,
                  FILETIME* last_write_time = nullptr);

// The index-th value, in the order the values were first set.
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* name_size, DWORD* reserved, DWORD* type,
                  BYTE* data, DWORD* data_size);

// Text (REG_SZ or REG_EXPAND_SZ) and 32-bit values in one call.  The reads
// give nothing for a missing key or value or one of another type; the writes
// create the key as needed and return false on any error.
std::optional<std::string> RegReadText(HKEY root, std::string_view subkey, std::string_view name);
bool RegWriteText(HKEY root, std::string_view subkey, std::string_view name,
                  std::string_view value);
std::optional<DWORD> RegReadDword(HKEY root, std::string_view subkey, std::string_view name);
bool RegWriteDword(HKEY root, std::string_view subkey, std::string_view name, DWORD value);

}  // namespace winport

#endif  // WINPORT_REGISTRY_H_
