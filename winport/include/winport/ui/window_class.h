// Window classes registered by name, as the original platform's
// RegisterClass.
//
// winport creates windows by class name without registering them first; a
// program that registers a class of its own (with its style, icon, cursor and
// background) keeps it here, so a second registration of the same name fails
// as it did on the original platform, and the class can be unregistered when
// the program ends.  Names compare without case.  The table is process-wide;
// every function may be called from any thread.
#ifndef WINPORT_WINDOW_CLASS_H_
#define WINPORT_WINDOW_CLASS_H_

#include <string>
#include <string_view>

#include "winport/base/types.h"

namespace winport {

using ATOM = WORD;

// Class styles and the values the launcher's class uses.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr int COLOR_WINDOW = 5;
constexpr UINT IDC_ARROW = 32512;

struct WNDCLASS {
  UINT style = 0;
  UINT icon_resource = 0;    // 0: none
  UINT cursor = IDC_ARROW;   // a standard cursor id
  int background = 0;        // a system colour index + 1, 0: none
  std::string menu_name;     // empty: no menu
  std::string class_name;
};

// A nonzero atom, or 0 when the name is empty or already registered.
ATOM RegisterClass(const WNDCLASS& window_class);
// FALSE when no class of that name is registered.
BOOL UnregisterClass(std::string_view class_name);
// The registered class of that name.
BOOL GetClassInfo(std::string_view class_name, WNDCLASS* out);

}  // namespace winport

#endif  // WINPORT_WINDOW_CLASS_H_
