// The launcher's web pages: a new browser window asked for with its address,
// bars, size and position.
//
// Only http and https addresses are opened: any other scheme (file:,
// javascript:, a program path) from a settings file is refused.  A page
// opens in the installed Browser: by default the desktop's own browser,
// reached through the desktop's opener "xdg-open", which is started with the
// address as its one argument (no shell) and chooses the window itself, so
// the bars, size and position are not its business.  Tests install a
// browser that records the requests.  Any thread.
#ifndef BOOTLINE_APP_BROWSER_H_
#define BOOTLINE_APP_BROWSER_H_

#include <memory>
#include <string>
#include <string_view>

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

class Browser {
 public:
  virtual ~Browser() = default;
  // Shows the page; false when it could not be opened.
  virtual bool Open(const BrowserRequest& request) = 0;
};

// The desktop's default browser through its opener, found on PATH.  A
// missing opener is written on the debug output and opens nothing.
class DesktopBrowser final : public Browser {
 public:
  bool Open(const BrowserRequest& request) override;
};

// The browser pages open in from now on; null puts the desktop's back.
void SetBrowser(std::shared_ptr<Browser> browser);
std::shared_ptr<Browser> GetBrowser();

// True for an address whose scheme is http or https (case ignored).
bool IsWebAddress(std::string_view url);

// Opens the page; false (nothing opened) for an address that is not a web
// address, or when the browser could not open it.
bool OpenBrowserWindow(const BrowserRequest& request);

// Makes balloon links open in a browser window with its default look.
void UseBrowserForBalloonLinks();

}  // namespace bootline

#endif  // BOOTLINE_APP_BROWSER_H_
