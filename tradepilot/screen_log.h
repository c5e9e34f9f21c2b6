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

// What a TP_LOG line keeps from one line to the next: its file's SourceName
// and its format in CP949.
class ScreenLogSite {
 public:
  ScreenLogSite(std::string_view file, const char8_t* format)
      : source_(SourceName(file)), format_(winport::cp949(format)) {}
  ScreenLogSite(std::string_view file, const char* format) : source_(SourceName(file)), format_(format) {}

  const char* source() const { return source_.c_str(); }
  const char* format() const { return format_.c_str(); }

 private:
  std::string source_;
  std::string format_;
};

// `format` is the site's, checked against the arguments when the screen is
// compiled; the library prints the site's CP949 copy of it, as
// winport::Format would.
template <typename... Args>
void WriteScreenLog(const ScreenLogSite& site, int line, winport::FormatString<std::type_identity_t<Args>...> format,
                    Args... args) {
  static_cast<void>(format);
  terminal::FSetFileNameAndLine(site.source(), line);
  terminal::FWriteLogToFile(site.format(), args...);
}

}  // namespace tradepilot

// Each line names its file and converts its format once: the order path logs
// dozens of lines a signal.
#define TP_LOG(format, ...)                                                  \
  ::tradepilot::WriteScreenLog(                                              \
      []() -> const ::tradepilot::ScreenLogSite& {                           \
        static const ::tradepilot::ScreenLogSite site(__FILE__, format);     \
        return site;                                                         \
      }(),                                                                   \
      __LINE__, format __VA_OPT__(, ) __VA_ARGS__)

#endif  // TRADEPILOT_SCREEN_LOG_H_
