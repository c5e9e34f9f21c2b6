// The screen's log lines: each step is written through the terminal's logging
// library as a pair of calls, the source file's name without extension and a
// line number, then a printf-style text.  Formats are written in UTF-8 and
// logged as CP949.  Passwords are never logged.  UI thread.
#ifndef TRADEPILOT_SCREEN_LOG_H_
#define TRADEPILOT_SCREEN_LOG_H_

#include <string>
#include <string_view>
#include <type_traits>

#include "terminal/logbook/logbook.h"
#include "winport/text.h"

namespace tradepilot {

// "tradepilot/tradepilot_view.cpp" -> "tradepilot_view".
std::string SourceName(std::string_view path);

// `source` is SourceName of the calling file.  The format is checked against
// the arguments when the screen is compiled.
template <typename... Args>
void WriteScreenLog(const char* source, int line, winport::FormatString<std::type_identity_t<Args>...> format,
                    Args... args) {
  terminal::FSetFileNameAndLine(source, line);
  terminal::FWriteLogToFile("%s", winport::Format<Args...>(format, args...).c_str());
}

}  // namespace tradepilot

// Each line names its file once: the order path logs dozens of lines a signal.
#define TP_LOG(format, ...)                                                    \
  ::tradepilot::WriteScreenLog(                                                \
      [] {                                                                     \
        static const std::string source = ::tradepilot::SourceName(__FILE__); \
        return source.c_str();                                                 \
      }(),                                                                     \
      __LINE__, format __VA_OPT__(, ) __VA_ARGS__)

#endif  // TRADEPILOT_SCREEN_LOG_H_
