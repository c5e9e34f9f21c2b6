// The version of the running system, as the original platform's
// GetVersionEx reported it.
//
// winport presents itself as a current NT-family system (version 10.0), the
// system the programs would meet today.  Any thread.
#ifndef WINPORT_OS_VERSION_H_
#define WINPORT_OS_VERSION_H_

#include "winport/base/types.h"

namespace winport {

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
};

BOOL GetVersionEx(OSVERSIONINFO* info);

}  // namespace winport

#endif  // WINPORT_OS_VERSION_H_
