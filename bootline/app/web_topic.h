// The web-topic page: while the login waits for the gateway to confirm the
// session, the firm's page of the day (html.ini [STARTER] WEBTOPIC) is shown
// once, in a browser window of the size html.ini [WEBTOPIC_SIZE] gives,
// centred on the login window.  The page is fetched first (into the
// application folder's "\temp\temp.temp", deleted again), and opened only
// when that worked, so a page that cannot be reached opens nothing.  Blocks
// the calling (window) thread while the page is fetched.
#ifndef BOOTLINE_APP_WEB_TOPIC_H_
#define BOOTLINE_APP_WEB_TOPIC_H_

#include <string_view>

#include "app/link_set.h"
#include "winport/base/types.h"

namespace bootline {

// 1 when the page was fetched and opened, else 0.
int ShowWebTopic(const CLinkSet& links, std::string_view app_folder, winport::HWND login_window);

}  // namespace bootline

#endif  // BOOTLINE_APP_WEB_TOPIC_H_
