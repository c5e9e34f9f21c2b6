/*
 * Filters page requests by scheme, writes them to the debug output and keeps the accepted ones in
 * a process-wide list. OpenBrowserWindow adds to that list, OpenedBrowserWindows copies it and
 * ForgetBrowserWindows empties it, each holding the same mutex, so they can be called from
 * different threads. Balloon links take the same path.
 */
#include "app/browser.h"

#include <mutex>

#include "app/skin/balloon_help.h"
#include "winport/base/debug_output.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

std::mutex& OpenedMutex() {
  static std::mutex mutex;
  return mutex;
}

// Callers must hold OpenedMutex() for as long as they use the returned reference.
std::vector<BrowserRequest>& Opened() {
  static std::vector<BrowserRequest> opened;
  return opened;
}

}  // namespace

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
  const std::lock_guard lock(OpenedMutex());
  Opened().push_back(request);
  return true;
}

std::vector<BrowserRequest> OpenedBrowserWindows() {
  const std::lock_guard lock(OpenedMutex());
  return Opened();
}

void ForgetBrowserWindows() {
  const std::lock_guard lock(OpenedMutex());
  Opened().clear();
}

void UseBrowserForBalloonLinks() {
  CBalloonHelp::SetLinkOpener([](const std::string& link) { OpenBrowserWindow(BrowserRequest{.url = link}); });
}

}  // namespace bootline
