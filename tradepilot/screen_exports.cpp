// The screen library's exports, as the main program binds them by name.  The
// view pointer travels as a window pointer, never in an int.  Each body runs
// inside GuardExport, so an exception becomes the export's failure value and
// a line on the debug output.  UI thread.
#include "screen_exports.h"

#include <memory>
#include <type_traits>

#include "screen_host_wnd.h"
#include "terminal/hostshare/screen_exports.h"
#include "terminal/linkboard/linkboard.h"

using tradepilot::ScreenHostWnd;
using tradepilot::TradepilotView;
using winport::GuardExport;
using winport::Window;

winport::HRESULT CreateScreen(Window** host, Window** view, Window* parent, const char*, int, const char*, int) {
  return GuardExport("CreateScreen", winport::E_FAIL, [&] {
    if (!host || !view || !parent || !parent->hwnd()) return winport::E_FAIL;
    auto screen = std::make_unique<ScreenHostWnd>();
    const winport::RECT area = winport::GetClientRect(parent->hwnd());
    if (!screen->Create("", "", winport::WS_CHILD | winport::WS_VISIBLE, area, parent->hwnd(),
                        tradepilot::kScreenControlId)) {
      return winport::E_FAIL;
    }
    *view = screen->view();
    *host = screen.release();  // DestroyScreen deletes it
    return winport::S_OK;
  });
}

int DestroyScreen(Window* host) {
  return GuardExport("DestroyScreen", 0, [&] {
    if (!host) return 0;
    if (host->hwnd()) winport::DestroyWindow(host->hwnd());
    delete host;
    return 0;
  });
}

void SetColorChange(Window* view) {
  GuardExport("SetColorChange", [&] {
    if (auto* form = dynamic_cast<TradepilotView*>(view)) form->OnColorChange();
  });
}

void SetFontChange() {
  GuardExport("SetFontChange", [] {});
}

void SetScreenMXN() {
  GuardExport("SetScreenMXN", [] {});
}

std::int16_t SetGlobalFunc() {
  return GuardExport("SetGlobalFunc", std::int16_t{0}, [] { return std::int16_t{0}; });
}

// Printing is not offered by this screen.
std::int16_t OnPrint() {
  return GuardExport("OnPrint", std::int16_t{1}, [] { return std::int16_t{1}; });
}

void GetLinkTagData(int, const char* section, const char* key) {
  GuardExport("GetLinkTagData", [&] {
    if (section && key) terminal::VQLink_GetLinkTagData(section, key);
  });
}

static_assert(std::is_same_v<decltype(&CreateScreen), terminal::CreateScreenFn>);
static_assert(std::is_same_v<decltype(&DestroyScreen), terminal::DestroyScreenFn>);
