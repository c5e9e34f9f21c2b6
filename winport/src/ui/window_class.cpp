/*
 * Keeps the process's registered window classes in one map guarded by a mutex. Names are folded to
 * upper case on insert, erase and look-up, so the three functions agree on a class whatever case
 * the caller uses. WNDCLASS values are copied in and out, so callers hold no pointer into the map.
 */
#include "winport/ui/window_class.h"

#include <map>
#include <mutex>

#include "winport/base/text.h"

namespace winport {

namespace {

struct ClassTable {
  std::mutex mutex;
  std::map<std::string, std::pair<ATOM, WNDCLASS>> classes;  // by upper-case name
  ATOM next_atom = 0xC000;
};

ClassTable& Table() {
  static ClassTable table;
  return table;
}

}  // namespace

ATOM RegisterClass(const WNDCLASS& window_class) {
  if (window_class.class_name.empty()) return 0;
  ClassTable& table = Table();
  std::lock_guard lock(table.mutex);
  const std::string key = ToUpperAscii(window_class.class_name);
  if (table.classes.contains(key)) return 0;
  // The duplicate check comes first, so a refused name uses up no atom.
  const ATOM atom = table.next_atom++;
  table.classes.emplace(key, std::make_pair(atom, window_class));
  return atom;
}

BOOL UnregisterClass(std::string_view class_name) {
  ClassTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.classes.erase(ToUpperAscii(class_name)) > 0 ? TRUE : FALSE;
}

BOOL GetClassInfo(std::string_view class_name, WNDCLASS* out) {
  ClassTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.classes.find(ToUpperAscii(class_name));
  if (it == table.classes.end()) return FALSE;
  if (out != nullptr) *out = it->second.second;
  return TRUE;
}

}  // namespace winport
