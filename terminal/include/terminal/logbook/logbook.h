// Logbook, the terminal's logging library: one daily log file for the screen
// that started it, written as pairs of calls (FSetFileNameAndLine, then
// FWriteLogToFile).
//
// A line of the file is "index<TAB>hh:mm:ss<TAB>type<TAB>text<TAB>source:line"
// and CRLF, the five columns of the log viewer; tabs and line breaks inside a
// text become blanks.  The file is "<folder>YYYYMMDD.txt" of the day of each
// line (winport's clock), so a session over midnight moves to the next file.
// Lines are buffered and written when 64 KB have gathered, when a second has
// passed since the last write, when the day changes, on FFlushLog and at the
// end of the process.  A file that cannot be written keeps its lines waiting
// (up to 4 MB, then the oldest 64 KB go) and is tried again a second later; the
// debug output tells when that starts, what is dropped and when it ends.  A
// LogCapture sees every line at once (tests).
//
// Callers log no passwords; the library cannot tell one from other text.
// Every function may be called from any thread; the source set by
// FSetFileNameAndLine is per thread.
#ifndef TERMINAL_LOGBOOK_LOGBOOK_H_
#define TERMINAL_LOGBOOK_LOGBOOK_H_

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "winport/base/text.h"

namespace terminal {

// Starts the daily log in `folder` (a Windows path ending in '\'; created
// when missing) and writes its first line.  In a folder other than the last
// one the index starts again from 1.  1 on success.
int FCreateDailyFile(const char* folder, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The source file name and line of the next FWriteLogToFile of this thread.
void FSetFileNameAndLine(const char* file, int line);
void FWriteLogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes what is buffered: 1 when every line is in its file, 0 when lines
// still wait because a file cannot be written.
int FFlushLog();

// A line a program writes again and again from one place (the screen's
// TP_LOG): its source, line and CP949 format are read once, and its text is
// printed straight into the log.
class LogSite {
 public:
  LogSite(std::string_view source, int line, std::string format);

  const std::string& source() const { return source_; }  // on one line
  int line() const { return line_; }
  const winport::PreparedFormat& format() const { return format_; }
  // The line's last column and its end: "\t" source ":" line CRLF.
  std::string_view end() const { return std::string_view(end_.data(), end_size_); }

 private:
  std::string source_;
  int line_;
  winport::PreparedFormat format_;
  std::string end_;  // and a block of padding
  std::size_t end_size_;
};

namespace internal {
// A line of a plain site; `args` are the format's, `argument_room` their ArgumentRoom.
void WriteLogLine(const LogSite& site, const winport::FormatArg* args, std::size_t argument_room);
// A line of a site whose format vsnprintf prints.
void WriteLogPrintf(const LogSite* site, ...);
}  // namespace internal

// Writes a line of `site` as FSetFileNameAndLine with its source and line, then
// FWriteLogToFile with its format and `args`, would, but leaves the source of
// the thread as it was.  `format` is the one the site was made from, checked
// against `args` when the program is compiled.
template <typename... Args>
void WriteLog(const LogSite& site, winport::FormatString<std::type_identity_t<Args>...> format, Args... args) {
  static_cast<void>(format);
  if constexpr ((std::is_constructible_v<winport::FormatArg, Args> && ...)) {
    if (site.format().plain()) {
      if constexpr (sizeof...(Args) == 0) {
        internal::WriteLogLine(site, nullptr, 0);
      } else {
        const winport::FormatArg list[] = {winport::FormatArg(args)...};
        internal::WriteLogLine(site, list, winport::ArgumentRoom(list));
      }
      return;
    }
  }
  internal::WriteLogPrintf(&site, args...);
}

struct LogLine {
  std::string time;    // "hh:mm:ss"
  std::string type;    // "InforMation", or "Error" for a text that starts with "Error"/"ERROR"
  std::string text;
  std::string source;  // file name set for the line
  int line = 0;
};

// Collects every line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<LogLine> lines() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace terminal

#endif  // TERMINAL_LOGBOOK_LOGBOOK_H_
