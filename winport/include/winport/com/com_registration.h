// Registration of in-process servers, and creating their objects by class.
//
// A server's registry script is data: a table of keys under
// HKEY_CLASSES_ROOT, each with its default value and named values, where
// "%MODULE%" in any text stands for the server's file.  RegisterServer
// writes the table, UnregisterServer removes it.  HKEY_CLASSES_ROOT is kept
// where the platform keeps its machine-wide part, the key
// "Software\Classes" of HKEY_LOCAL_MACHINE.
//
// CoCreateInstance finds a class's server in the key
// "CLSID\{clsid}\InprocServer32", loads it (once per process) and asks its
// exported DllGetClassObject for the class factory.  Any thread may register; objects
// are created on the thread that will call them.
#ifndef WINPORT_COM_REGISTRATION_H_
#define WINPORT_COM_REGISTRATION_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "winport/com/automation.h"
#include "winport/base/types.h"

namespace winport {

// HKEY_CLASSES_ROOT's place below HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kClassesRootPath = "Software\\Classes";

struct RegistryValueEntry {
  std::string_view name;
  // A text value, or a 32-bit one when `is_number`.
  std::string_view text;
  bool is_number = false;
  DWORD number = 0;
};

struct RegistryKeyEntry {
  std::string_view path;  // below HKEY_CLASSES_ROOT
  std::optional<std::string_view> default_value = std::nullopt;
  std::span<const RegistryValueEntry> values = {};
  // The key is deleted with everything below it before it is written.
  bool replace_whole = false;
  // A shared key (such as "CLSID") that unregistering leaves in place.
  bool keep_on_unregister = false;
};

// Writes every key and value; SELFREG_E_CLASS when the registry refuses one.
HRESULT RegisterServer(std::span<const RegistryKeyEntry> table, std::string_view module_path);
// Deletes the table's keys, deepest first, with whatever lies below them.
HRESULT UnregisterServer(std::span<const RegistryKeyEntry> table);

// The class of a ProgID (HKEY_CLASSES_ROOT\<progid>\CLSID).
std::optional<CLSID> CLSIDFromProgID(std::string_view progid);

// The signature of a server's exported DllGetClassObject.
using DllGetClassObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& iid, void** object);

// Creates an object of a registered class: REGDB_E_CLASSNOTREG when the
// class or its server is not registered, CLASS_E_CLASSNOTAVAILABLE when the
// server cannot be loaded or does not serve the class.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object);

}  // namespace winport

#endif  // WINPORT_COM_REGISTRATION_H_
