// The launcher's web pages: a new browser window asked for with its address,
// bars, size and position.
//
// No browser runs on this platform; the stand-in writes each request on the
// debug output and keeps it in a process-wide list that the tests (and the
// demo) read.  Only http and https addresses are opened: any other scheme
// (file:, javascript:, a program path) from a settings file is refused.
// Any thread.
#ifndef BOOTLINE_APP_BROWSER_H_
#define BOOTLINE_APP_BROWSER_H_

#include <string>
#include <string_view>
#include <vector>

namespace bootline {

struct BrowserRequest {
  std::string url;
  int address_bar = 0;  // 1 shows the bar; any other value hides it
  int menu_bar = 0;
  int status_bar = 0;
  int tool_bar = 0;
  int width = 0;  // 0 or less: the browser's default
  int height = 0;
  int left = 0;
  int top = 0;

  friend bool operator==(const BrowserRequest&, const BrowserRequest&) = default;
};

// True for an address whose scheme is http or https (case ignored).
bool IsWebAddress(std::string_view url);

// Opens the page; false (nothing opened) for an address that is not a web
// address.
bool OpenBrowserWindow(const BrowserRequest& request);

// The windows opened so far, oldest first; and forgetting them.
std::vector<BrowserRequest> OpenedBrowserWindows();
void ForgetBrowserWindows();

// Makes balloon links open in a browser window with its default look.
void UseBrowserForBalloonLinks();

}  // namespace bootline

#endif  // BOOTLINE_APP_BROWSER_H_
