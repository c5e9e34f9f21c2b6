// The screen's log lines: each step is written through the terminal's logging
// library with the source file's name without extension, a line number and a
// printf-style text.  Formats are written in UTF-8 and logged as CP949.
// Passwords are never logged.  UI thread.
#ifndef TRADEPILOT_SCREEN_LOG_H_
#define TRADEPILOT_SCREEN_LOG_H_

#include <string>
#include <string_view>

#include "terminal/logbook/logbook.h"
#include "winport/base/text.h"

namespace tradepilot {

// "tradepilot/tradepilot_view.cpp" -> "tradepilot_view".
std::string SourceName(std::string_view path);

// A TP_LOG format as the library prints it: CP949.
inline std::string ScreenLogFormat(const char8_t* format) { return winport::cp949(format); }
inline std::string ScreenLogFormat(const char* format) { return format; }

}  // namespace tradepilot

// Each line names its file, reads its format and converts it once: the order
// path logs dozens of lines a signal.  The format is checked against the
// arguments when the screen is compiled.
#define TP_LOG(format, ...)                                                                     \
  ::terminal::WriteLog(                                                                         \
      []() -> const ::terminal::LogSite& {                                                      \
        static const ::terminal::LogSite site(::tradepilot::SourceName(__FILE__), __LINE__,     \
                                              ::tradepilot::ScreenLogFormat(format));           \
        return site;                                                                            \
      }(),                                                                                      \
      format __VA_OPT__(, ) __VA_ARGS__)

#endif  // TRADEPILOT_SCREEN_LOG_H_
