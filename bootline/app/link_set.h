// CLinkSet: the web pages of the launcher's windows, read from html.ini
// ("\system\html.ini" under the application folder), and the centre-banner
// click area of the same file.
//
// [STARTER] holds the addresses (each defaulting to DEFAULTURL, itself to
// the firm's home page; WEBTOPIC to its previous value), [STARTER_WEB] the
// browser bars of each page as four comma-separated digits (address, menu,
// status, tool bar; only the first character of a token counts, 1 shows the
// bar).  Opening goes through the browser stand-in, which opens only http and
// https addresses.  Lives on the window's thread.
#ifndef BOOTLINE_APP_LINK_SET_H_
#define BOOTLINE_APP_LINK_SET_H_

#include <array>
#include <string>
#include <string_view>

#include "app/browser.h"
#include "winport/base/types.h"

namespace bootline {

inline constexpr std::string_view kDefaultHomePage = "https://www.velcor.co.kr/";

enum class Link {
  kCert,
  kNew,
  kSearchIdPw,
  kCenterBanner1,
  kCenterBanner2,
  kBanner1,
  kBanner2,
  kBanner3,
  kBanner4,
  kTroubleshooting,
  kKbProtect,
  kCenterClickImg,
  kWebTopic,
  kAdv,  // read, no window flags
  kCount
};

struct WindowFlags {
  int address_bar = 0;
  int menu_bar = 0;
  int status_bar = 0;
  int tool_bar = 0;
  friend bool operator==(const WindowFlags&, const WindowFlags&) = default;
};

// The four flags of one [STARTER_WEB] value.
WindowFlags ParseWindowFlags(std::string_view text);

class CLinkSet {
 public:
  // Nothing for an empty folder; otherwise resets every flag and reads the
  // file's addresses and flags.
  void LoadHtmlIni(std::string_view app_folder);

  const std::string& path() const { return path_; }
  const std::string& url(Link link) const { return urls_[Index(link)]; }
  const WindowFlags& flags(Link link) const { return flags_[Index(link)]; }

  // The page `link` with the bars of `flags_of` (the centre-banner click
  // opens its page with the keyboard-protection page's bars).
  BrowserRequest Request(Link link, Link flags_of, int width = 0, int height = 0) const;
  // Opens `link` with its own bars; false when its address is not a web one.
  bool Open(Link link, int width = 0, int height = 0) const;

 private:
  static std::size_t Index(Link link) { return static_cast<std::size_t>(link); }

  std::string path_;
  std::string default_url_;
  std::array<std::string, static_cast<std::size_t>(Link::kCount)> urls_{};
  std::array<WindowFlags, static_cast<std::size_t>(Link::kCount)> flags_{};
};

// The banner buttons 230-233 of the launcher's windows open BANNER1URL (in a
// window of 833 x 570) to BANNER4URL; false for any other control.
bool OpenBanner(const CLinkSet& links, int control_id);

// The centre-banner click area of html.ini ([CLICK_POS], client pixels).
winport::RECT ReadClickArea(std::string_view app_folder);

// The click area of the launcher's windows: the hand cursor over it
// (WM_SETCURSOR, true when shown), and a press in it (WM_LBUTTONDOWN's
// position, true when it opened CENTERCLICKIMG with the keyboard-protection
// page's bars).
bool ShowClickAreaCursor(winport::HWND window, const winport::RECT& area);
bool OpenCenterClick(const CLinkSet& links, const winport::RECT& area, winport::LPARAM press);

}  // namespace bootline

#endif  // BOOTLINE_APP_LINK_SET_H_
