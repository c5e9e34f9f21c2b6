#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "terminal/logbook/logbook.h"
#include "winport/clock.h"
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

thread_local std::string t_source;
thread_local int t_line = 0;

std::string VFormat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// A text kept on one line of the file: its own tabs and breaks become blanks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

class DailyLog {
 public:
  static DailyLog& Instance() {
    static DailyLog log;
    return log;
  }
  ~DailyLog() { Flush(); }  // the end of the process writes what is left

  bool Start(const std::string& folder) {
    const fs::path host = winport::MapPath(folder);
    std::error_code error;
    fs::create_directories(host, error);
    std::lock_guard<std::mutex> lock(mutex_);
    FlushLocked();
    if (host != folder_) {
      // Another folder holds another log: its lines are numbered from 1.
      day_.clear();
      index_ = 0;
    }
    folder_ = host;
    // Nothing is buffered now, so the second before the next write starts here.
    last_flush_ms_ = winport::GetClock().NowMs();
    started_ = !error || fs::is_directory(host);
    return started_;
  }

  void Write(std::string text, std::string source, int line) {
    const winport::SYSTEMTIME now = winport::GetLocalTime();
    LogLine entry;
    entry.time = winport::Format("%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    entry.type = text.rfind("Error", 0) == 0 || text.rfind("ERROR", 0) == 0 ? "Error" : "InforMation";
    entry.text = OneLine(std::move(text));
    entry.source = OneLine(std::move(source));
    entry.line = line;
    const std::string day = winport::Format("%04u%02u%02u", now.wYear, now.wMonth, now.wDay);

    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& weak : captures_) {
      if (auto capture = weak.lock()) {
        std::lock_guard<std::mutex> capture_lock(capture->mutex);
        capture->lines.push_back(entry);
      }
    }
    if (!started_) return;
    if (day != day_) {
      FlushLocked();
      day_ = day;
      index_ = 0;
    }
    buffer_ += winport::Format("%d\t%s\t%s\t%s\t%s:%d\r\n", ++index_, entry.time.c_str(), entry.type.c_str(),
                               entry.text.c_str(), entry.source.c_str(), entry.line);
    const std::int64_t now_ms = winport::GetClock().NowMs();
    if (buffer_.size() >= kFlushBytes || now_ms - last_flush_ms_ >= kFlushIntervalMs) {
      FlushLocked();
      last_flush_ms_ = now_ms;
    }
  }

  void Flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    FlushLocked();
  }

  void AddCapture(const std::shared_ptr<LogCapture::State>& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(captures_, [](const auto& weak) { return weak.expired(); });
    captures_.push_back(state);
  }

 private:
  void FlushLocked() {
    if (buffer_.empty() || !started_) return;
    std::ofstream out(folder_ / (day_ + ".txt"), std::ios::binary | std::ios::app);
    out << buffer_;
    buffer_.clear();  // a log that cannot be written drops its lines rather than fail the caller
  }

  std::mutex mutex_;
  bool started_ = false;
  fs::path folder_;
  std::string day_;
  int index_ = 0;
  std::string buffer_;
  std::int64_t last_flush_ms_ = 0;
  std::vector<std::weak_ptr<LogCapture::State>> captures_;
};

}  // namespace

int FCreateDailyFile(const char* folder, const char* format, ...) {
  if (!folder || !DailyLog::Instance().Start(folder)) return 0;
  va_list args;
  va_start(args, format);
  std::string text = format ? VFormat(format, args) : std::string();
  va_end(args);
  DailyLog::Instance().Write(std::move(text), "", 0);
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
  std::string text = VFormat(format, args);
  va_end(args);
  DailyLog::Instance().Write(std::move(text), t_source, t_line);
}

void FFlushLog() { DailyLog::Instance().Flush(); }

LogCapture::LogCapture() : state_(std::make_shared<State>()) { DailyLog::Instance().AddCapture(state_); }

LogCapture::~LogCapture() = default;

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lines;
}

}  // namespace terminal
