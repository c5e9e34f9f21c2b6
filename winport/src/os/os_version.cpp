/*
 * Reports one fixed Windows version, 10.0 build 19045, and refuses only a null pointer.
 */
#include "winport/os/os_version.h"

namespace winport {

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (info == nullptr) return FALSE;
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19045;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  return TRUE;
}

}  // namespace winport
