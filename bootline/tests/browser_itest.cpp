// Pages open in the desktop's browser through its opener, here a stand-in
// "xdg-open" first on the test's PATH that hands its arguments back through
// a pipe; and the web-topic page, fetched from a page server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/browser.h"
#include "app/comms_settings.h"
#include "app/link_set.h"
#include "app/web_topic.h"
#include "sandbox.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"
#include "winport/testing/page_server.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_search_path.h"
#include "winport/ui/window.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;

constexpr const char* kApp = "C:\\App";

// Replaces the desktop's opener with a shell script that writes what it was given into a named
// pipe, from which OpenerArguments reads it back.
class DesktopBrowserTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    fs::create_directories(tools_);
    // Opening a named pipe blocks until the other side opens it too, so test and opener meet
    // without polling or sleeping.
    ASSERT_EQ(::mkfifo(record_.c_str(), 0600), 0);
    std::ofstream opener(tools_ / "xdg-open");
    // The shell's printf repeats its format for every argument: the count comes first, then each
    // argument, each followed by a bar. One argument "u" gives "1|u|".
    opener << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record_.string() << "'\n";
    // The script must be closed before it is run: its text has to be flushed, and Linux refuses to
    // execute a file that is still open for writing.
    opener.close();
    fs::permissions(tools_ / "xdg-open", fs::perms::owner_all);
  }
  // What the opener was given: its argument count, then each argument.
  std::string OpenerArguments() const {
    std::ifstream pipe(record_);  // waits for the opener to write
    // Reads until the script closes its end, so the whole text is returned and not just a first
    // part.
    return std::string(std::istreambuf_iterator<char>(pipe), {});
  }

  fs::path tools_ = root() / "desktop";
  fs::path record_ = root() / "opened";
};

TEST_F(DesktopBrowserTest, AWebAddressGoesToTheOpenerAsItsOneArgument) {
  const winport::testing::ScopedSearchPath path(tools_);
  SetBrowser(nullptr);  // the desktop's
  // The space, "&", "$(id)" and ";" would each be split or acted on by a shell. Arriving unchanged
  // as one argument shows that no shell has parsed the address.
  const std::string url = "https://www.example.com/a b?x=1&y=$(id);z";
  ASSERT_TRUE(OpenBrowserWindow(BrowserRequest{.url = url, .width = 833, .height = 570}));
  EXPECT_EQ(OpenerArguments(), "1|" + url + "|");
}

TEST_F(DesktopBrowserTest, WhatIsNoWebAddressNeverReachesTheOpener) {
  const winport::testing::ScopedSearchPath path(tools_);
  SetBrowser(nullptr);
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "C:\\Velcor\\x.exe", "-h", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(OpenBrowserWindow(BrowserRequest{.url = url}));
  }
  // The opener starts only for the next web address.
  ASSERT_TRUE(OpenBrowserWindow(BrowserRequest{.url = "http://127.0.0.1/"}));
  // Had a refused address started the opener, that script would be waiting on the pipe and its
  // text would turn up in this read.
  EXPECT_EQ(OpenerArguments(), "1|http://127.0.0.1/|");
}

TEST_F(DesktopBrowserTest, WithoutAnOpenerNothingOpens) {
  // The search path consists of this one folder, which the test never creates, so an xdg-open
  // installed on the machine cannot be found either.
  const winport::testing::ScopedSearchPath path(root() / "empty", winport::testing::ScopedSearchPath::Place::kOnly);
  SetBrowser(nullptr);
  EXPECT_FALSE(OpenBrowserWindow(BrowserRequest{.url = "https://www.example.com/"}));
}

class WebTopicTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ASSERT_TRUE(login_.CreateTopLevel("Bootline", "Quillon Login"));
    // Position and size are fixed because the centring below is worked out from them.
    winport::MoveWindow(login_.hwnd(), 100, 50, 640, 520, winport::FALSE);
  }
  static void Set(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(winport::WritePrivateProfileString(section, key, value.c_str(), HtmlIniPath(kApp).c_str()));
  }
  int Show() {
    CLinkSet links;
    // The links are loaded afresh on every call, so what a test wrote with Set beforehand takes
    // effect.
    links.LoadHtmlIni(kApp);
    return ShowWebTopic(links, kApp, login_.hwnd());
  }

  winport::testing::RecordingWindow login_;
};

TEST_F(WebTopicTest, AFetchedPageOpensCentredOnTheLoginWindowAndItsCopyGoes) {
  const winport::testing::PageServer server("200 OK", "<html>today</html>");
  Set("STARTER", "WEBTOPIC", server.Url("/topic.html"));
  Set("STARTER_WEB", "WEBTOPIC", "0,0,1,0");
  Set("WEBTOPIC_SIZE", "WIDTH", "400");
  Set("WEBTOPIC_SIZE", "HEIGHT", "300");
  EXPECT_EQ(Show(), 1);
  // The page is centred on the login window: left is 100 + 120 = 220 and top is 50 + 110 = 160.
  // The status_bar value comes from the 1 in the STARTER_WEB entry.
  const std::vector<BrowserRequest> expected = {{.url = server.Url("/topic.html"),
                                                 .status_bar = 1,
                                                 .width = 400,
                                                 .height = 300,
                                                 .left = 100 + (640 - 400) / 2,
                                                 .top = 50 + (520 - 300) / 2}};
  EXPECT_EQ(browser_->opened(), expected);
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/topic.html"});
  // The fetched copy must be deleted even though the page was opened.
  EXPECT_FALSE(winport::IsFile("C:\\App\\temp\\temp.temp"));
}

TEST_F(WebTopicTest, APageThatCannotBeFetchedOpensNothing) {
  const winport::testing::PageServer server("404 Not Found", "gone");
  struct Case {
    const char* name;
    std::string url;
  };
  // Only the first case gets as far as the server, which answers 404; the other two have no
  // address that could be fetched over the web.
  const Case cases[] = {
      {"no page", server.Url("/gone.html")},
      {"no address", ""},
      {"not a web address", "file:///etc/hostname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set("STARTER", "WEBTOPIC", c.url);
    EXPECT_EQ(Show(), 0);
    EXPECT_TRUE(browser_->opened().empty());
  }
}

}  // namespace
}  // namespace bootline
