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
// end of the process.  A LogCapture sees every line at once (tests).
//
// Callers log no passwords; the library cannot tell one from other text.
// Every function may be called from any thread; the source set by
// FSetFileNameAndLine is per thread.
#ifndef TERMINAL_LOGBOOK_LOGBOOK_H_
#define TERMINAL_LOGBOOK_LOGBOOK_H_

#include <memory>
#include <string>
#include <vector>

namespace terminal {

// Starts the daily log in `folder` (a Windows path ending in '\'; created
// when missing) and writes its first line.  A log started in another folder
// than the last numbers its lines from 1; started again in the same folder it
// goes on counting.  1 on success.
int FCreateDailyFile(const char* folder, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The source file name and line of the next FWriteLogToFile of this thread.
void FSetFileNameAndLine(const char* file, int line);
void FWriteLogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes what is buffered.
void FFlushLog();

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
