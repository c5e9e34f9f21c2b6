/*
 * Downloads from a small page server into sandbox files with URLDownloadToFile. A page answered
 * with 200 has to arrive whole under its Windows path, while an error status, a refused connection
 * or an unusable address returns INET_E_DOWNLOAD_FAILURE and leaves no file behind.
 */
#include "winport/net/url_download.h"

#include <gtest/gtest.h>

#include "winport/os/file.h"
#include "winport/testing/page_server.h"
#include "winport/testing/temp_sandbox.h"

namespace winport {
namespace {

class UrlDownloadTest : public testing::TempSandboxTest {};

TEST_F(UrlDownloadTest, APageIsWrittenWholeToTheFile) {
  const testing::PageServer server("200 OK", "<html>topic of the day</html>");
  ASSERT_NE(server.port(), 0);
  EXPECT_EQ(URLDownloadToFile(server.Url("/topic.html"), "C:\\App\\temp\\temp.temp"), S_OK);
  EXPECT_EQ(ReadWholeFile("C:\\App\\temp\\temp.temp").value_or(""), "<html>topic of the day</html>");
  // One download makes exactly one request, for the path alone without scheme or host.
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/topic.html"});
}

TEST_F(UrlDownloadTest, WhatIsNoPageWritesNoFile) {
  const testing::PageServer missing("404 Not Found", "no such page");
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"an error status", missing.Url("/gone.html")},
      {"nobody listening", "http://127.0.0.1:1/"},
      {"a file address", "file:///etc/hostname"},
      {"no scheme", "127.0.0.1/"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one target, so none of them may leave a file there.
    EXPECT_EQ(URLDownloadToFile(c.url, "C:\\page.txt"), INET_E_DOWNLOAD_FAILURE);
    EXPECT_FALSE(ReadWholeFile("C:\\page.txt").ok());
  }
}

}  // namespace
}  // namespace winport
