/*
 * Builds a trace record and the path of its daily file from one reading of the UTC clock, so both
 * describe the same instant, and takes a shared mutex for the append after the record is
 * formatted.
 */
#include "trace_log.h"

#include <mutex>

#include "winport/os/file.h"
#include "winport/os/system_time.h"
#include "winport/base/text.h"

namespace pulo {

namespace {

constexpr char kTraceFolder[] = "C:\\Logs";
constexpr int kTraceHourShift = 9;  // the trace shows Korean time

std::mutex& AppendMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string FormatTraceRecord(const winport::SYSTEMTIME& utc, std::string_view title, std::string_view text) {
  if (title.empty()) return std::string(text);
  // At 18:05 UTC the hour is (18 + 9) % 24 = 3, so the record shows 03 but stays in the file of
  // the earlier UTC date.
  std::string record = winport::Format("[%02d:%02d:%02d:%03d  ", (utc.wHour + kTraceHourShift) % 24,
                                       utc.wMinute, utc.wSecond, utc.wMilliseconds);
  record.append(title).append("]\t").append(text).append("\r\n");
  return record;
}

std::string TraceFilePath(const winport::SYSTEMTIME& utc) {
  return winport::Format("%s\\RTFLOG%04d%02d%02d.log", kTraceFolder, utc.wYear, utc.wMonth, utc.wDay);
}

void WriteLog(std::string_view title, std::string_view text) {
  const winport::SYSTEMTIME utc = winport::GetSystemTime();
  const std::string record = FormatTraceRecord(utc, title, text);
  std::lock_guard<std::mutex> guard(AppendMutex());
  winport::AppendToFile(TraceFilePath(utc), record, winport::FileMode::kShared);
}

}  // namespace pulo
