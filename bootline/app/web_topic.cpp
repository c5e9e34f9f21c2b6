/*
 * Downloads the page once as a test that it can be reached, then has the browser open it from the
 * link's own request, not from the downloaded copy.
 */
#include "app/web_topic.h"

#include <string>

#include "app/comms_settings.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/net/url_download.h"
#include "winport/ui/window.h"

namespace bootline {

int ShowWebTopic(const CLinkSet& links, std::string_view app_folder, winport::HWND login_window) {
  const std::string& url = links.url(Link::kWebTopic);
  const std::string temp = std::string(app_folder) + "\\temp\\temp.temp";
  if (winport::URLDownloadToFile(url, temp) != winport::S_OK || !winport::IsFile(temp)) return 0;
  const winport::ProfileSnapshot ini(HtmlIniPath(app_folder));
  const int width = ini.Int("WEBTOPIC_SIZE", "WIDTH", 0);
  const int height = ini.Int("WEBTOPIC_SIZE", "HEIGHT", 0);
  const winport::RECT login = winport::GetWindowRect(login_window);
  BrowserRequest request = links.Request(Link::kWebTopic, Link::kWebTopic, width, height);
  // Half the spare width goes on each side: a login from 100 to 900 and a width of 600 give 100 +
  // 200 / 2 = 200. A page wider than the login starts left of it.
  request.left = login.left + (login.right - login.left - width) / 2;
  request.top = login.top + (login.bottom - login.top - height) / 2;
  OpenBrowserWindow(request);
  winport::RemoveFile(temp);
  return 1;
}

}  // namespace bootline
