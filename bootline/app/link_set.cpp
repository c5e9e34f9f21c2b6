#include "app/link_set.h"

#include "app/comms_settings.h"
#include "app/launcher_resources.h"
#include "winport/os/ini.h"
#include "winport/ui/input.h"
#include "winport/base/paint_messages.h"
#include "winport/base/rect.h"
#include "winport/ui/window.h"

namespace bootline {

namespace {

struct Key {
  Link link;
  const char* name;
};

// In the order the file is read.
constexpr Key kKeys[] = {
    {Link::kCert, "CERTURL"},
    {Link::kNew, "NEWURL"},
    {Link::kSearchIdPw, "SEARCHIDPWURL"},
    {Link::kTroubleshooting, "TROUBLESHOOTINGURL"},
    {Link::kKbProtect, "KBPROTECTURL"},
    {Link::kWebTopic, "WEBTOPIC"},
    {Link::kCenterBanner1, "CENTERBANNER1URL"},
    {Link::kCenterBanner2, "CENTERBANNER2URL"},
    {Link::kBanner1, "BANNER1URL"},
    {Link::kBanner2, "BANNER2URL"},
    {Link::kBanner3, "BANNER3URL"},
    {Link::kBanner4, "BANNER4URL"},
    {Link::kAdv, "ADVURL"},
    {Link::kCenterClickImg, "CENTERCLICKIMG"},
};

constexpr int kValueBuffer = 260;

}  // namespace

WindowFlags ParseWindowFlags(std::string_view text) {
  int values[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',');
    const std::string_view token = text.substr(0, comma);
    values[i] = (token.empty() ? 0 : token[0]) - '0';
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return {values[0], values[1], values[2], values[3]};
}

void CLinkSet::LoadHtmlIni(std::string_view app_folder) {
  if (app_folder.empty()) return;
  path_ = HtmlIniPath(app_folder);
  flags_.fill(WindowFlags{});
  const winport::ProfileSnapshot ini(path_);
  default_url_ = ini.Text("STARTER", "DEFAULTURL", kDefaultHomePage, kValueBuffer);
  for (const Key& key : kKeys) {
    std::string& url = urls_[Index(key.link)];
    url = ini.Text("STARTER", key.name, key.link == Link::kWebTopic ? url : default_url_, kValueBuffer);
  }
  for (const Key& key : kKeys) {
    if (key.link == Link::kAdv) continue;
    flags_[Index(key.link)] = ParseWindowFlags(ini.Text("STARTER_WEB", key.name, "0,0,0,0", kValueBuffer));
  }
}

BrowserRequest CLinkSet::Request(Link link, Link flags_of, int width, int height) const {
  const WindowFlags& bars = flags(flags_of);
  return BrowserRequest{.url = url(link),
                        .address_bar = bars.address_bar,
                        .menu_bar = bars.menu_bar,
                        .status_bar = bars.status_bar,
                        .tool_bar = bars.tool_bar,
                        .width = width,
                        .height = height};
}

bool CLinkSet::Open(Link link, int width, int height) const {
  return OpenBrowserWindow(Request(link, link, width, height));
}

bool OpenBanner(const CLinkSet& links, int control_id) {
  constexpr int kFirstBanner = 230;
  constexpr int kLastBanner = 233;
  if (control_id < kFirstBanner || control_id > kLastBanner) return false;
  const Link link = static_cast<Link>(static_cast<int>(Link::kBanner1) + (control_id - kFirstBanner));
  if (control_id == kFirstBanner) {
    links.Open(link, 833, 570);
  } else {
    links.Open(link);
  }
  return true;
}

winport::RECT ReadClickArea(std::string_view app_folder) {
  const winport::ProfileSnapshot ini(HtmlIniPath(app_folder));
  return winport::RECT{ini.Int("CLICK_POS", "CENTER_IMG_LEFT", 0), ini.Int("CLICK_POS", "CENTER_IMG_TOP", 0),
                       ini.Int("CLICK_POS", "CENTER_IMG_RIGHT", 0), ini.Int("CLICK_POS", "CENTER_IMG_BOTTOM", 0)};
}

bool ShowClickAreaCursor(winport::HWND window, const winport::RECT& area) {
  // A window's client area starts at its top-left corner (no frame is drawn).
  const winport::RECT at = winport::GetWindowRect(window);
  const winport::POINT cursor = winport::GetCursorPos();
  if (!winport::PtInRect(area, {cursor.x - at.left, cursor.y - at.top})) return false;
  winport::SetCursor(IDC_LAUNCHER_HAND);
  return true;
}

bool OpenCenterClick(const CLinkSet& links, const winport::RECT& area, winport::LPARAM press) {
  if (!winport::PtInRect(area, winport::PointOfLParam(press))) return false;
  OpenBrowserWindow(links.Request(Link::kCenterClickImg, Link::kKbProtect));
  return true;
}

}  // namespace bootline
