/*
 * Checks how links and window flags are read from html.ini and turned into browser requests. Tests
 * write settings with Set, load them into a CLinkSet with LoadHtmlIni and then look at its values
 * or open links. Opened requests collect in a list outside the link set, read through
 * OpenedBrowserWindows, so expectations cover everything opened since the last
 * ForgetBrowserWindows.
 */
#include "app/link_set.h"

#include <gtest/gtest.h>

#include "app/comms_settings.h"
#include "app/skin/balloon_help.h"
#include "sandbox.h"
#include "winport/os/ini.h"

namespace bootline {
namespace {

constexpr const char* kApp = "C:\\App";

// The list of opened windows outlives a test, so it is emptied both before and after each one.
class LinkSetTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    ForgetBrowserWindows();
  }
  void TearDown() override { ForgetBrowserWindows(); }

  // A null value deletes the key, which the reload test relies on.
  static void Set(const char* section, const char* key, const char* value) {
    ASSERT_TRUE(winport::WritePrivateProfileString(section, key, value, HtmlIniPath(kApp).c_str()));
  }
};

// A flag is the first character of its token minus '0', with no check for a digit: 'x' gives 72
// and an empty token gives -48. Tokens missing at the end stay 0, as in "1,1".
TEST(WindowFlagsTest, Tokens) {
  struct Case {
    const char* text;
    WindowFlags flags;
  };
  const Case cases[] = {
      {"1,0,1,0", {1, 0, 1, 0}},
      {"10,0,0,1", {1, 0, 0, 1}},  // only the first character of a token counts
      {"0,0,0,0", {0, 0, 0, 0}},
      {"1,1", {1, 1, 0, 0}},
      {"x,1,,1", {'x' - '0', 1, -'0', 1}},
      {"", {-'0', 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseWindowFlags(c.text), c.flags);
  }
}

// The web topic has no fallback to the home page, unlike the other links checked here.
TEST_F(LinkSetTest, MissingFileOpensTheHomePageWithBarsHidden) {
  CLinkSet links;
  links.LoadHtmlIni(kApp);
  EXPECT_EQ(links.path(), "C:\\App\\system\\html.ini");
  for (Link link : {Link::kCert, Link::kBanner1, Link::kTroubleshooting, Link::kCenterClickImg, Link::kAdv}) {
    EXPECT_EQ(links.url(link), kDefaultHomePage);
    EXPECT_EQ(links.flags(link), WindowFlags{});
  }
  EXPECT_EQ(links.url(Link::kWebTopic), "");
}

// The home page is set on purpose, so that only the empty folder can explain why nothing is
// loaded.
TEST_F(LinkSetTest, EmptyFolderLoadsNothing) {
  Set("STARTER", "DEFAULTURL", "http://home/");
  CLinkSet links;
  links.LoadHtmlIni("");
  EXPECT_EQ(links.path(), "");
  EXPECT_EQ(links.url(Link::kCert), "");
}

TEST_F(LinkSetTest, LinksResolveToBrowserRequests) {
  Set("STARTER", "DEFAULTURL", "http://home.example/");
  Set("STARTER", "BANNER1URL", "https://banner1.example/");
  Set("STARTER", "BANNER2URL", "https://banner2.example/");
  Set("STARTER", "KBPROTECTURL", "https://kb.example/");
  Set("STARTER", "CENTERCLICKIMG", "https://centre.example/");
  Set("STARTER_WEB", "BANNER2URL", "1,0,1,0");
  Set("STARTER_WEB", "KBPROTECTURL", "0,1,0,1");
  Set("STARTER_WEB", "CENTERCLICKIMG", "1,1,1,1");
  CLinkSet links;
  links.LoadHtmlIni(kApp);

  EXPECT_TRUE(links.Open(Link::kBanner1, 833, 570));
  EXPECT_TRUE(links.Open(Link::kBanner2));
  EXPECT_TRUE(links.Open(Link::kCert));
  // Request takes the address from its first link and the flags from its second. With "0,1,0,1"
  // from KBPROTECTURL the window gets menu and tool bar, although the image's own entry is
  // "1,1,1,1".
  EXPECT_TRUE(OpenBrowserWindow(links.Request(Link::kCenterClickImg, Link::kKbProtect)));
  const std::vector<BrowserRequest> expected = {
      {.url = "https://banner1.example/", .width = 833, .height = 570},
      {.url = "https://banner2.example/", .address_bar = 1, .status_bar = 1},
      {.url = "http://home.example/"},
      {.url = "https://centre.example/", .menu_bar = 1, .tool_bar = 1},
  };
  EXPECT_EQ(OpenedBrowserWindows(), expected);
  EXPECT_EQ(links.flags(Link::kCenterClickImg), (WindowFlags{1, 1, 1, 1})) << "read though not used";
}

TEST_F(LinkSetTest, OnlyWebAddressesOpen) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"http://a.example/", true},    {"HTTPS://a.example/", true}, {"file:///C:/Windows/system32/cmd.exe", false},
      {"javascript:alert(1)", false}, {"C:\\evil.exe", false},      {"httpx://a", false},
      {"", false},
  };
  CLinkSet links;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Set("STARTER", "CERTURL", c.url);
    links.LoadHtmlIni(kApp);
    EXPECT_EQ(links.Open(Link::kCert), c.opens);
  }
  // Two of the seven addresses open, so the refused ones must not have left a request behind.
  EXPECT_EQ(OpenedBrowserWindows().size(), 2u);
}

// Loading twice into the same object matters here: flags go back to zero once their key is gone,
// while the web topic keeps its earlier value.
TEST_F(LinkSetTest, ReloadResetsFlagsAndKeepsWebTopic) {
  Set("STARTER", "WEBTOPIC", "http://topic.example/");
  Set("STARTER_WEB", "CERTURL", "1,1,1,1");
  CLinkSet links;
  links.LoadHtmlIni(kApp);
  ASSERT_EQ(links.url(Link::kWebTopic), "http://topic.example/");
  Set("STARTER", "WEBTOPIC", nullptr);
  Set("STARTER_WEB", "CERTURL", nullptr);
  links.LoadHtmlIni(kApp);
  EXPECT_EQ(links.url(Link::kWebTopic), "http://topic.example/");
  EXPECT_EQ(links.flags(Link::kCert), WindowFlags{});
}

TEST_F(LinkSetTest, ClickArea) {
  EXPECT_EQ(ReadClickArea(kApp).right, 0);
  Set("CLICK_POS", "CENTER_IMG_LEFT", "10");
  Set("CLICK_POS", "CENTER_IMG_TOP", "20");
  Set("CLICK_POS", "CENTER_IMG_RIGHT", "300");
  Set("CLICK_POS", "CENTER_IMG_BOTTOM", "200");
  const winport::RECT area = ReadClickArea(kApp);
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 20);
  EXPECT_EQ(area.right, 300);
  EXPECT_EQ(area.bottom, 200);
}

// SetLinkOpener returns the opener it replaces. The first call saves the current one, the last
// fetches the newly installed one and puts the saved one back before the checks run. The file
// address is dropped, leaving one request.
TEST_F(LinkSetTest, BalloonLinksOpenInTheBrowser) {
  const CBalloonHelp::LinkOpener previous = CBalloonHelp::SetLinkOpener({});
  UseBrowserForBalloonLinks();
  const CBalloonHelp::LinkOpener installed = CBalloonHelp::SetLinkOpener(previous);
  ASSERT_TRUE(installed);
  installed("https://help.example/");
  installed("file:///etc/passwd");
  EXPECT_EQ(OpenedBrowserWindows(), std::vector<BrowserRequest>{{.url = "https://help.example/"}});
}

}  // namespace
}  // namespace bootline
