/*
 * Checks the version-to-name mapping and the process helpers when there is nothing to find or end.
 */
#include "app/process_tools.h"

#include <gtest/gtest.h>

namespace bootline {
namespace {

using winport::OSVERSIONINFO;

// The platform is looked at before the version: 4.0 is "95" on the Windows 9x platform but "NT" on
// the NT one. In the NT rows major 3 and 4 give "NT" and 5 gives "2000", while 6 and 10 give
// "ERROR", as does an unknown platform.
TEST(OsVersionTextTest, NamesTheWindowsFamily) {
  struct Case {
    winport::DWORD platform, major, minor;
    const char* text;
  };
  const Case cases[] = {
      {winport::VER_PLATFORM_WIN32s, 3, 10, "32S"},
      {winport::VER_PLATFORM_WIN32_WINDOWS, 4, 0, "95"},
      {winport::VER_PLATFORM_WIN32_WINDOWS, 4, 10, "98"},
      {winport::VER_PLATFORM_WIN32_WINDOWS, 4, 90, "98"},
      {winport::VER_PLATFORM_WIN32_NT, 4, 0, "NT"},
      {winport::VER_PLATFORM_WIN32_NT, 3, 51, "NT"},
      {winport::VER_PLATFORM_WIN32_NT, 5, 1, "2000"},
      {winport::VER_PLATFORM_WIN32_NT, 6, 0, "ERROR"},
      {winport::VER_PLATFORM_WIN32_NT, 10, 0, "ERROR"},
      {7, 5, 0, "ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OSVERSIONINFO version;
    version.dwPlatformId = c.platform;
    version.dwMajorVersion = c.major;
    version.dwMinorVersion = c.minor;
    EXPECT_EQ(OsVersionText(version), c.text);
  }
  // This platform stands for a current NT-family system.
  EXPECT_EQ(GetOsVersionText(), "ERROR");
}

// 0 stands for "no process", so a failed search can be passed straight to EndProcessSafely, which
// returns false.
TEST(ProcessToolsTest, NoProcessNoEnd) {
  EXPECT_EQ(FindProcessByName(""), 0);
  EXPECT_EQ(FindProcessByName("no-such-program-anywhere"), 0);
  EXPECT_FALSE(EndProcessSafely(0, 1000));
}

}  // namespace
}  // namespace bootline
