// The screen's log lines: each step is written through the terminal's logging
// library as a pair of calls, the source file's name without extension and a
// line number, then a printf-style text.  Formats are written in UTF-8 and
// logged as CP949.  Passwords are never logged.  UI thread.
#ifndef TRADEPILOT_SCREEN_LOG_H_
#define TRADEPILOT_SCREEN_LOG_H_

#include <string>
#include <string_view>

#include "terminal/logbook/logbook.h"
#include "winport/text.h"

namespace tradepilot {

// "tradepilot/tradepilot_view.cpp" -> "tradepilot_view".
std::string SourceName(std::string_view path);

template <typename... Args>
void WriteScreenLog(const char* file, int line, const char8_t* format, Args... args) {
  terminal::FSetFileNameAndLine(SourceName(file).c_str(), line);
  const std::string text = winport::cp949(format);
  if constexpr (sizeof...(Args) == 0) {
    terminal::FWriteLogToFile("%s", text.c_str());
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    terminal::FWriteLogToFile(text.c_str(), args...);
#pragma GCC diagnostic pop
  }
}

}  // namespace tradepilot

#define TP_LOG(format, ...) ::tradepilot::WriteScreenLog(__FILE__, __LINE__, format __VA_OPT__(, ) __VA_ARGS__)

#endif  // TRADEPILOT_SCREEN_LOG_H_
