/*
 * Creates a tab page's window, destroys it again if the page's own setup fails, and cleans up on
 * destruction.
 */
#include "tab_pages.h"

namespace tradepilot {

TabPage::~TabPage() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool TabPage::CreatePage(winport::HWND parent, const winport::RECT& rect) {
  if (!Create("#32770", "", winport::WS_CHILD, rect, parent, template_id_)) return false;
  if (OnCreatePage()) return true;
  winport::DestroyWindow(hwnd());
  return false;
}

}  // namespace tradepilot
