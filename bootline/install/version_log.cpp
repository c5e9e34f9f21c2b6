/*
 * Names the log file from the local clock on each call, so a process that runs past midnight moves
 * on to the new day's file. Start and Write share one mutex and return at once while logging is
 * off.
 */
#include "install/version_log.h"

#include "install/file_helpers.h"
#include "winport/os/clock.h"
#include "winport/os/file.h"
#include "winport/base/text.h"

namespace bootline {

using winport::Format;

std::string VersionLog::TodayPath() const {
  const winport::SYSTEMTIME now = winport::GetLocalTime();
  return folder_ + Format("\\VerLog.%04u%02u%02u", unsigned{now.wYear}, unsigned{now.wMonth}, unsigned{now.wDay});
}

void VersionLog::Start() {
  if (!enabled_) return;
  const std::lock_guard lock(mutex_);
  winport::CreateFolders(folder_);
  const winport::SYSTEMTIME now = winport::GetLocalTime();
  unsigned year = now.wYear;
  // January gives 0 and wraps to December of the year before: in January 2024 the prefix is
  // "VerLog.202312", which matches each day of that month.
  unsigned month = now.wMonth - 1u;
  if (month == 0) {
    month = 12;
    --year;
  }
  for (const std::string& name : FilesStartingWith(folder_, Format("VerLog.%04u%02u", year, month))) {
    DeleteFileRetry(folder_ + "\\" + name);
  }
  winport::AppendToFile(TodayPath(), "", winport::FileMode::kShared);
}

void VersionLog::Write(std::string_view text) {
  if (!enabled_) return;
  const std::lock_guard lock(mutex_);
  const winport::SYSTEMTIME now = winport::GetLocalTime();
  // A string_view need not end in a zero, so "%.*s" carries its length.
  const std::string line = Format("[%02u:%02u:%02u]:%.*s\r\n", unsigned{now.wHour}, unsigned{now.wMinute},
                                  unsigned{now.wSecond}, static_cast<int>(text.size()), text.data());
  winport::AppendToFile(TodayPath(), line, winport::FileMode::kShared);
}

}  // namespace bootline
