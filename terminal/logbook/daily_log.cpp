#include <charconv>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <filesystem>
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

thread_local std::string t_source;
thread_local int t_line = 0;

// A line's "hh:mm:ss" and its file's "yyyymmdd", put together once a second
// per thread: every line of the order path comes through here.
struct LineTime {
  std::int64_t second = -1;
  std::string clock;
  std::string day;
};

const LineTime& CurrentLineTime() {
  thread_local LineTime cached;
  const std::int64_t local_ms = winport::GetClock().LocalMs();
  const std::int64_t second = local_ms / 1000;
  if (second != cached.second) {
    const winport::SYSTEMTIME t = winport::LocalMsToSystemTime(local_ms);
    cached.clock = winport::ZeroFill(t.wHour, 2) + ':' + winport::ZeroFill(t.wMinute, 2) + ':' +
                   winport::ZeroFill(t.wSecond, 2);
    cached.day = winport::ZeroFill(t.wYear, 4) + winport::ZeroFill(t.wMonth, 2) + winport::ZeroFill(t.wDay, 2);
    cached.second = second;
  }
  return cached;
}

// Appends `text` kept on one line of the file: its own tabs and breaks become
// blanks.  Searched for one by one (memchr): most lines hold none.
void AppendOneLine(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out += text;
  for (const char c : {'\t', '\r', '\n'}) {
    for (std::size_t at = out.find(c, start); at != std::string::npos; at = out.find(c, at + 1)) out[at] = ' ';
  }
}

std::string OneLine(std::string_view text) {
  std::string out;
  AppendOneLine(out, text);
  return out;
}

// Appends a number's decimal digits.
void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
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
    last_flush_ms_ = winport::GetClock().NowMs();
    started_ = made.ok();
    return started_;
  }

  void Write(std::string_view text, std::string_view source, int line) {
    const LineTime& now = CurrentLineTime();
    const char* const type = text.starts_with("Error") || text.starts_with("ERROR") ? "Error" : "InforMation";
    const std::string& day = now.day;

    std::lock_guard<std::mutex> lock(mutex_);
    if (!captures_.empty()) {
      const LogLine entry{now.clock, type, OneLine(text), OneLine(source), line};
      for (const auto& weak : captures_) {
        if (auto capture = weak.lock()) {
          std::lock_guard<std::mutex> capture_lock(capture->mutex);
          capture->lines.push_back(entry);
        }
      }
    }
    if (!started_) return;
    if (day != day_) {
      FlushLocked();
      day_ = day;
      index_ = 0;
      file_ = folder_ / (day_ + ".txt");
      new_file_ = true;
    }
    if (waiting_.empty() || new_file_) {
      waiting_.push_back(Waiting{file_, std::string()});
      // Room for what is written at once: the bytes are not moved as they gather.
      waiting_.back().bytes.reserve(kFlushBytes + kFlushBytes / 16);
    }
    new_file_ = false;
    std::string& bytes = waiting_.back().bytes;
    const std::size_t before = bytes.size();
    // index, time, type, text, source:line, as "%d\t%s\t%s\t%s\t%s:%d\r\n".
    AppendNumber(bytes, ++index_);
    bytes += '\t';
    bytes += now.clock;
    bytes += '\t';
    bytes += type;
    bytes += '\t';
    AppendOneLine(bytes, text);
    bytes += '\t';
    AppendOneLine(bytes, source);
    bytes += ':';
    AppendNumber(bytes, line);
    bytes += "\r\n";
    waiting_bytes_ += bytes.size() - before;
    // A file that cannot be written is tried again once a second, not on every line.
    const std::int64_t now_ms = winport::GetClock().NowMs();
    if ((waiting_bytes_ >= kFlushBytes && !failing_) || now_ms - last_flush_ms_ >= kFlushIntervalMs) {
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
  std::int64_t last_flush_ms_ = 0;
  std::vector<std::weak_ptr<LogCapture::State>> captures_;
};

}  // namespace

int FCreateDailyFile(const char* folder, const char* format, ...) {
  if (!folder || !DailyLog::Instance().Start(folder)) return 0;
  va_list args;
  va_start(args, format);
  const std::string text = format ? winport::FormatArgs(format, args) : std::string();
  va_end(args);
  DailyLog::Instance().Write(text, "", 0);
  return 1;
}

void FSetFileNameAndLine(const char* file, int line) {
  t_source = file ? file : "";
  t_line = line;
}

void FWriteLogToFile(const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  if (std::strcmp(format, "%s") == 0) {
    // A line formatted by its caller (the screen's log): taken as it is.
    const char* line = va_arg(args, const char*);
    va_end(args);
    DailyLog::Instance().Write(line ? line : "(null)", t_source, t_line);
    return;
  }
  const std::string text = winport::FormatArgs(format, args);
  va_end(args);
  DailyLog::Instance().Write(text, t_source, t_line);
}

int FFlushLog() { return DailyLog::Instance().Flush() ? 1 : 0; }

LogCapture::LogCapture() : state_(std::make_shared<State>()) { DailyLog::Instance().AddCapture(state_); }

LogCapture::~LogCapture() = default;

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lines;
}

}  // namespace terminal
