#include "app/browser.h"

#include <mutex>

#include "app/skin/balloon_help.h"
#include "winport/base/debug_output.h"
#include "winport/os/process.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

constexpr char kDesktopOpener[] = "xdg-open";

struct BrowserHolder {
  std::mutex mutex;
  std::shared_ptr<Browser> current = std::make_shared<DesktopBrowser>();
};

BrowserHolder& Holder() {
  static BrowserHolder* holder = new BrowserHolder;
  return *holder;
}

}  // namespace

bool DesktopBrowser::Open(const BrowserRequest& request) {
  winport::LONG error = 0;
  if (winport::StartHostProgram(kDesktopOpener, {request.url}, &error)) return true;
  winport::OutputDebugString(winport::Format("Browser: %s could not be started (error %d), not opened: %s",
                                             kDesktopOpener, static_cast<int>(error), request.url.c_str()));
  return false;
}

void SetBrowser(std::shared_ptr<Browser> browser) {
  const std::lock_guard lock(Holder().mutex);
  Holder().current = browser ? std::move(browser) : std::make_shared<DesktopBrowser>();
}

std::shared_ptr<Browser> GetBrowser() {
  const std::lock_guard lock(Holder().mutex);
  return Holder().current;
}

bool IsWebAddress(std::string_view url) {
  const std::string lower = winport::ToLowerAscii(url.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

bool OpenBrowserWindow(const BrowserRequest& request) {
  if (!IsWebAddress(request.url)) {
    winport::OutputDebugString("Browser: not a web address, not opened: " + request.url);
    return false;
  }
  winport::OutputDebugString(winport::Format("Browser: %s bars %d%d%d%d size %dx%d at %d,%d", request.url.c_str(),
                                             request.address_bar, request.menu_bar, request.status_bar,
                                             request.tool_bar, request.width, request.height, request.left,
                                             request.top));
  return GetBrowser()->Open(request);
}

void UseBrowserForBalloonLinks() {
  CBalloonHelp::SetLinkOpener([](const std::string& link) { OpenBrowserWindow(BrowserRequest{.url = link}); });
}

}  // namespace bootline
