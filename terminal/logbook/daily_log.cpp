#include <charconv>
#include <cstdint>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>

#include "terminal/logbook/logbook.h"
#include "winport/clock.h"
#include "winport/debug_output.h"
#include "winport/file_system.h"
#include "winport/path.h"
#include "winport/text.h"

namespace terminal {

struct LogCapture::State {
  std::mutex mutex;
  std::vector<LogLine> lines;
};

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFlushBytes = 64 * 1024;
constexpr std::int64_t kFlushIntervalMs = 1000;
// Lines a file that cannot be written keeps waiting, at most; then the
// oldest go, kFlushBytes at a time.
constexpr std::size_t kMaxWaitingBytes = 64 * kFlushBytes;

// What FSetFileNameAndLine set for this thread, and the room its lines are
// formatted in.  One thread_local: each access to one costs a call in a
// shared library.
struct ThreadLine {
  std::string source_as_set;
  std::string source;  // source_as_set kept on one line
  int line = 0;
  std::string text;
};

ThreadLine& CurrentThreadLine() {
  thread_local ThreadLine state;
  return state;
}

// Nonzero when a byte of `word` is below 0x0E, as tabs and line breaks are:
// looked for 8 bytes at a time, as most lines hold none.
constexpr std::uint64_t LowBytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  return (word - kOnes * 0x0E) & ~word & kHighs;
}

void BlankBreaksIn(char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n') bytes[i] = ' ';
  }
}

// Makes the tabs and line breaks of `text` blanks, so it stays on one line of
// the file.  Read 16 bytes at a time; a text of 16 bytes or more ends with a
// block that may overlap the one before it, rather than with single bytes.
void BlankBreaks(char* text, std::size_t size) {
  if (size < 16) return BlankBreaksIn(text, size);
  for (std::size_t at = 0;; at += 16) {
    if (at + 16 > size) at = size - 16;
    std::uint64_t words[2];
    std::memcpy(words, text + at, 16);
    if ((LowBytes(words[0]) | LowBytes(words[1])) != 0) BlankBreaksIn(text + at, 16);
    if (at + 16 == size) return;
  }
}

std::string OneLine(std::string_view text) {
  std::string out(text);
  BlankBreaks(out.data(), out.size());
  return out;
}

// Writes a number's decimal digits at `at`; the end of what was written.
char* PutNumber(char* at, long long value) {
  constexpr int kDigits = 20;  // any long long and its sign
  return std::to_chars(at, at + kDigits, value).ptr;
}

// The bytes of one day's file that have not reached it yet.
struct Waiting {
  fs::path file;
  std::string bytes;
};

class DailyLog {
 public:
  static DailyLog& Instance() {
    static DailyLog log;
    return log;
  }
  ~DailyLog() { Flush(); }  // the end of the process writes what is left

  bool Start(const std::string& folder) {
    const fs::path host = winport::MapPath(folder);
    const winport::FileStatus made = winport::GetFileSystem().CreateFolders(host);
    if (!made.ok()) winport::OutputDebugString("Logbook: cannot start the daily log: " + made.ToString());
    std::lock_guard<std::mutex> lock(mutex_);
    FlushLocked();
    // A log in another folder starts as a new process's would: its index
    // from 1, its second of buffering from now.
    if (host != folder_) day_.clear();
    folder_ = host;
    file_ = folder_ / (day_ + ".txt");
    new_file_ = true;
    last_flush_ms_ = winport::GetClock().LocalMs();
    second_ = -1;  // the next line looks at its day again
    started_ = made.ok();
    return started_;
  }

  // `source` is already on one line.
  void Write(std::string_view text, std::string_view source, int line) {
    const bool error = text.starts_with("Error") || text.starts_with("ERROR");
    const std::string_view type = error ? std::string_view("Error") : std::string_view("InforMation");

    std::lock_guard<std::mutex> lock(mutex_);
    // The clock is read once a line, under the lock, so times follow the index.
    const std::int64_t now_ms = winport::GetClock().LocalMs();
    if (now_ms / 1000 != second_) NewSecond(now_ms);
    const std::string_view clock(clock_, sizeof clock_);
    if (!captures_.empty()) {
      const LogLine entry{std::string(clock), std::string(type), OneLine(text), std::string(source), line};
      for (const auto& weak : captures_) {
        if (auto capture = weak.lock()) {
          std::lock_guard<std::mutex> capture_lock(capture->mutex);
          capture->lines.push_back(entry);
        }
      }
    }
    if (!started_) return;
    if (day_changed_) {
      FlushLocked();
      day_ = line_day_;
      index_ = 0;
      file_ = folder_ / (day_ + ".txt");
      new_file_ = true;
      day_changed_ = false;
    }
    if (waiting_.empty() || new_file_) {
      waiting_.push_back(Waiting{file_, std::string()});
      // Room for what is written at once: the bytes are not moved as they gather.
      waiting_.back().bytes.reserve(kFlushBytes + kFlushBytes / 16);
    }
    new_file_ = false;
    // index, time, type, text, source:line, as "%d\t%s\t%s\t%s\t%s:%d\r\n",
    // written in place: room for the longest line, then cut to what it took.
    constexpr std::size_t kNumber = 20;
    std::string& bytes = waiting_.back().bytes;
    const std::size_t before = bytes.size();
    bytes.resize(before + kNumber + clock.size() + type.size() + text.size() + source.size() + kNumber + 6);
    char* at = bytes.data() + before;
    const auto put = [&at](std::string_view part, char then) {
      std::memcpy(at, part.data(), part.size());
      at += part.size();
      *at++ = then;
    };
    at = PutNumber(at, ++index_);
    *at++ = '\t';
    put(clock, '\t');
    put(type, '\t');
    char* const text_at = at;
    put(text, '\t');
    BlankBreaks(text_at, text.size());
    put(source, ':');
    at = PutNumber(at, line);
    *at++ = '\r';
    *at++ = '\n';
    bytes.resize(static_cast<std::size_t>(at - bytes.data()));
    waiting_bytes_ += bytes.size() - before;
    // A file that cannot be written is tried again once a second, not on every
    // line; a clock put back counts as a second gone.
    if ((waiting_bytes_ >= kFlushBytes && !failing_) || now_ms - last_flush_ms_ >= kFlushIntervalMs ||
        now_ms < last_flush_ms_) {
      FlushLocked();
      last_flush_ms_ = now_ms;
    }
    DropOverflow();
  }

  bool Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    return FlushLocked();
  }

  void AddCapture(const std::shared_ptr<LogCapture::State>& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(captures_, [](const auto& weak) { return weak.expired(); });
    captures_.push_back(state);
  }

 private:
  // A line's "hh:mm:ss" and its day, put together once a second: every line
  // of the order path comes through here.
  void NewSecond(std::int64_t local_ms) {
    const winport::SYSTEMTIME t = winport::LocalMsToSystemTime(local_ms);
    char* at = clock_;
    for (const int part : {t.wHour, t.wMinute, t.wSecond}) {
      if (at != clock_) *at++ = ':';
      *at++ = static_cast<char>('0' + part / 10);
      *at++ = static_cast<char>('0' + part % 10);
    }
    line_day_ = winport::ZeroFill(t.wYear, 4) + winport::ZeroFill(t.wMonth, 2) + winport::ZeroFill(t.wDay, 2);
    day_changed_ = line_day_ != day_;
    second_ = local_ms / 1000;
  }

  // Appends what waits to its files, oldest first.  What a file does not take
  // keeps waiting, from the first byte it did not take, so a line cut by a
  // full disk goes on where it stopped when the file can be written again.
  bool FlushLocked() {
    while (!waiting_.empty()) {
      Waiting& front = waiting_.front();
      std::size_t written = 0;
      const winport::FileStatus status =
          winport::GetFileSystem().AppendToFile(front.file, front.bytes, winport::FileMode::kShared, &written);
      front.bytes.erase(0, written);
      waiting_bytes_ -= written;
      if (!status.ok()) {
        if (!failing_) {
          winport::OutputDebugString("Logbook: cannot write the daily log, its lines wait: " + status.ToString());
        }
        failing_ = true;
        return false;
      }
      waiting_.pop_front();
    }
    if (failing_) winport::OutputDebugString("Logbook: the daily log is written again");
    failing_ = false;
    return true;
  }

  // When more than kMaxWaitingBytes wait, drops the oldest whole lines, a
  // flush's worth at a time, and tells how many went.
  void DropOverflow() {
    if (waiting_bytes_ <= kMaxWaitingBytes) return;
    constexpr std::size_t kKeep = kMaxWaitingBytes - kFlushBytes;
    int dropped = 0;
    while (waiting_bytes_ > kKeep && !waiting_.empty()) {
      std::string& bytes = waiting_.front().bytes;
      std::size_t cut = 0;
      while (cut < bytes.size() && waiting_bytes_ - cut > kKeep) {
        const std::size_t end = bytes.find("\r\n", cut);
        cut = end == std::string::npos ? bytes.size() : end + 2;
        ++dropped;
      }
      bytes.erase(0, cut);
      waiting_bytes_ -= cut;
      if (bytes.empty()) waiting_.pop_front();
    }
    winport::OutputDebugString(winport::Format("Logbook: %d lines dropped, the daily log cannot be written", dropped));
  }

  std::mutex mutex_;
  bool started_ = false;
  fs::path folder_;
  std::string day_;
  fs::path file_;          // the file of day_ in folder_
  bool new_file_ = false;  // file_ changed since the last line waiting
  int index_ = 0;
  std::deque<Waiting> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool failing_ = false;
  std::int64_t last_flush_ms_ = 0;  // local time
  std::int64_t second_ = -1;        // of the last line's time
  char clock_[8] = {};              // its "hh:mm:ss"
  std::string line_day_;            // its "yyyymmdd"
  bool day_changed_ = false;        // line_day_ is not day_
  std::vector<std::weak_ptr<LogCapture::State>> captures_;
};

}  // namespace

int FCreateDailyFile(const char* folder, const char* format, ...) {
  if (!folder || !DailyLog::Instance().Start(folder)) return 0;
  std::string text;
  if (format) {
    va_list args;
    va_start(args, format);
    winport::AppendFormatArgs(text, format, args);
    va_end(args);
  }
  DailyLog::Instance().Write(text, "", 0);
  return 1;
}

void FSetFileNameAndLine(const char* file, int line) {
  ThreadLine& current = CurrentThreadLine();
  current.line = line;
  // Most callers name the same file line after line: its one-line form is kept.
  const std::string_view source = file ? file : "";
  if (source == current.source_as_set) return;
  current.source_as_set = source;
  current.source = OneLine(source);
}

void FWriteLogToFile(const char* format, ...) {
  if (!format) return;
  ThreadLine& current = CurrentThreadLine();
  va_list args;
  va_start(args, format);
  if (std::strcmp(format, "%s") == 0) {
    // A line formatted by its caller: taken as it is.
    const char* line = va_arg(args, const char*);
    va_end(args);
    DailyLog::Instance().Write(line ? line : "(null)", current.source, current.line);
    return;
  }
  current.text.clear();
  winport::AppendFormatArgs(current.text, format, args);
  va_end(args);
  DailyLog::Instance().Write(current.text, current.source, current.line);
}

int FFlushLog() { return DailyLog::Instance().Flush() ? 1 : 0; }

LogCapture::LogCapture() : state_(std::make_shared<State>()) { DailyLog::Instance().AddCapture(state_); }

LogCapture::~LogCapture() = default;

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lines;
}

}  // namespace terminal
