/*
 * Checks that window class names are registered once regardless of case, then what the system
 * version and process queries answer, including for a null pointer or a process id of 0.
 */
#include "winport/ui/window_class.h"

#include <gtest/gtest.h>

#include "winport/os/os_version.h"
#include "winport/os/process.h"
#include "winport/os/process_end.h"

namespace winport {
namespace {

TEST(WindowClassTest, ANameIsRegisteredOnceUntilUnregistered) {
  WNDCLASS window_class;
  window_class.class_name = "OnceOnly";
  window_class.style = CS_DBLCLKS;
  EXPECT_NE(RegisterClass(window_class), 0);
  window_class.class_name = "onceonly";
  // The name differs from the registered one only in case, so this counts as a duplicate and
  // answers 0. The first registration stays in force until it is unregistered.
  EXPECT_EQ(RegisterClass(window_class), 0);
  WNDCLASS found;
  ASSERT_EQ(GetClassInfo("ONCEONLY", &found), TRUE);
  EXPECT_EQ(found.style, CS_DBLCLKS);
  EXPECT_EQ(UnregisterClass("OnceOnly"), TRUE);
  EXPECT_EQ(UnregisterClass("OnceOnly"), FALSE);
  EXPECT_EQ(RegisterClass(WNDCLASS{}), 0);  // no name
}

TEST(OsVersionTest, ReportsACurrentNtSystem) {
  OSVERSIONINFO version;
  ASSERT_EQ(GetVersionEx(&version), TRUE);
  EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(version.dwMajorVersion, 10u);
  EXPECT_EQ(GetVersionEx(nullptr), FALSE);
}

TEST(ProcessEndTest, ThisProcessRunsAndNoneIsNotAsked) {
  EXPECT_TRUE(IsProcessRunning(GetCurrentProcessId()));
  EXPECT_FALSE(IsProcessRunning(0));
  EXPECT_FALSE(RequestProcessExit(0));
}

}  // namespace
}  // namespace winport
