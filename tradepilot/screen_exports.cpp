// The screen library's exports, as the main program binds them by name.  The
// view pointer travels as a window pointer, never in an int.  UI thread.
#include <type_traits>

#include "tradepilot/screen_exports.h"

#include "terminal/hostshare/screen_exports.h"
#include "terminal/linkboard/linkboard.h"
#include "tradepilot/screen_host_wnd.h"

using tradepilot::ScreenHostWnd;
using tradepilot::TradepilotView;
using winport::Window;

extern "C" {

__attribute__((visibility("default"))) winport::HRESULT CreateScreen(Window** host, Window** view, Window* parent,
                                                                     const char*, int, const char*, int) {
  if (!host || !view || !parent || !parent->hwnd()) return winport::E_FAIL;
  auto* screen = new ScreenHostWnd;
  const winport::RECT area = winport::GetClientRect(parent->hwnd());
  if (!screen->Create("", "", winport::WS_CHILD | winport::WS_VISIBLE, area, parent->hwnd(),
                      tradepilot::kScreenControlId)) {
    delete screen;
    return winport::E_FAIL;
  }
  *host = screen;
  *view = screen->view();
  return winport::S_OK;
}

__attribute__((visibility("default"))) int DestroyScreen(Window* host) {
  if (!host) return 0;
  if (host->hwnd()) winport::DestroyWindow(host->hwnd());
  delete host;
  return 0;
}

__attribute__((visibility("default"))) void SetColorChange(Window* view) {
  if (auto* form = dynamic_cast<TradepilotView*>(view)) form->OnColorChange();
}

__attribute__((visibility("default"))) void SetFontChange() {}

__attribute__((visibility("default"))) void SetScreenMXN() {}

__attribute__((visibility("default"))) std::int16_t SetGlobalFunc() { return 0; }

// Printing is not offered by this screen.
__attribute__((visibility("default"))) std::int16_t OnPrint() { return 1; }

__attribute__((visibility("default"))) void GetLinkTagData(int, const char* section, const char* key) {
  if (section && key) terminal::VQLink_GetLinkTagData(section, key);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&CreateScreen), terminal::CreateScreenFn>);
static_assert(std::is_same_v<decltype(&DestroyScreen), terminal::DestroyScreenFn>);
