/*
 * Registers COM servers in the registry from a table of keys, removes them again, and creates
 * objects from what is registered. Creation runs from the class id to the module path under its
 * InprocServer32 key, to the module's DllGetClassObject, to a class factory that makes the object.
 * Loaded modules are remembered for the whole process.
 */
#include "winport/com/com_registration.h"

#include <map>
#include <mutex>

#include "winport/os/process.h"
#include "winport/os/registry.h"

namespace winport {

namespace {

// An empty path gives the classes root itself, without a trailing backslash.
std::string ClassesPath(std::string_view path) {
  std::string full(kClassesRootPath);
  if (!path.empty()) full.append("\\").append(path);
  return full;
}

std::string Expand(std::string_view text, std::string_view module_path) {
  constexpr std::string_view kModule = "%MODULE%";
  std::string out(text);
  // The search resumes behind the inserted path, so a module path that itself contains the marker
  // is not expanded again.
  for (std::size_t at = out.find(kModule); at != std::string::npos; at = out.find(kModule, at + module_path.size())) {
    out.replace(at, kModule.size(), module_path);
  }
  return out;
}

// Deletes a key below HKEY_LOCAL_MACHINE with all its subkeys.
void DeleteTree(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  for (;;) {
    char name[256];
    DWORD size = sizeof name;
    // Index 0 each round, because deleting the child just named brings the next one to the front.
    // Children go first, as RegDeleteKey refuses a key that has subkeys.
    if (RegEnumKeyEx(key, 0, name, &size) != ERROR_SUCCESS) break;
    DeleteTree(path + "\\" + name);
  }
  RegCloseKey(key);
  RegDeleteKey(HKEY_LOCAL_MACHINE, path.c_str());
}

bool WriteKey(const RegistryKeyEntry& entry, std::string_view module_path) {
  const std::string path = ClassesPath(entry.path);
  // Must come before the key is created, so that old values and subkeys don't survive beside the
  // new ones.
  if (entry.replace_whole) DeleteTree(path);
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const auto set_text = [&](const char* name, std::string_view text) {
    const std::string value = Expand(text, module_path);
    // REG_SZ data includes the terminating null, hence size + 1. A null name sets the key's
    // default value.
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  };
  bool ok = !entry.default_value || set_text(nullptr, *entry.default_value);
  // After a failed write `ok` short-circuits the remaining ones, yet the loop runs out normally so
  // that the key is closed.
  for (const RegistryValueEntry& value : entry.values) {
    const std::string name(value.name);
    if (value.is_number) {
      ok = ok && RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value.number),
                               sizeof value.number) == ERROR_SUCCESS;
    } else {
      ok = ok && set_text(name.c_str(), value.text);
    }
  }
  RegCloseKey(key);
  return ok;
}

// Servers loaded by CoCreateInstance stay loaded, as the platform keeps them
// until the process asks to free unused ones.
DllGetClassObjectFunction LoadServer(const std::string& module_path) {
  static std::mutex mutex;
  static auto* loaded = new std::map<std::string, DllGetClassObjectFunction>;
  // Held across the load too, so that two threads asking for the same path don't both load and
  // enter it.
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = loaded->find(module_path); it != loaded->end()) return it->second;
  HMODULE module = LoadLibrary(module_path.c_str());
  if (module == nullptr) return nullptr;
  auto function = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(module, "DllGetClassObject"));
  if (function == nullptr) {
    FreeLibrary(module);
    return nullptr;
  }
  loaded->emplace(module_path, function);
  return function;
}

}  // namespace

// Stops at the first key that fails; keys written before it stay registered.
HRESULT RegisterServer(std::span<const RegistryKeyEntry> table, std::string_view module_path) {
  for (const RegistryKeyEntry& entry : table) {
    if (!WriteKey(entry, module_path)) return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT UnregisterServer(std::span<const RegistryKeyEntry> table) {
  // Goes backwards so that keys listed after their parents are removed before them. A key that is
  // already gone is passed over by DeleteTree.
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    if (!it->keep_on_unregister) DeleteTree(ClassesPath(it->path));
  }
  return S_OK;
}

std::optional<CLSID> CLSIDFromProgID(std::string_view progid) {
  const auto text = RegReadText(HKEY_LOCAL_MACHINE, ClassesPath(progid) + "\\CLSID", "");
  return text ? GuidFromString(*text) : std::nullopt;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  const auto server =
      RegReadText(HKEY_LOCAL_MACHINE, ClassesPath("CLSID\\" + GuidToString(clsid) + "\\InprocServer32"), "");
  if (!server || server->empty()) return REGDB_E_CLASSNOTREG;
  const DllGetClassObjectFunction get_class_object = LoadServer(*server);
  if (get_class_object == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  ComPtr<IClassFactory> factory;
  // The factory is needed just for this call; the ComPtr releases it on return, whether or not the
  // object was made.
  if (get_class_object(clsid, IID_IClassFactory, factory.out()) != S_OK) return CLASS_E_CLASSNOTAVAILABLE;
  return factory->CreateInstance(outer, iid, object);
}

}  // namespace winport
