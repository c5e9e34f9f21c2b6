#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <utility>

#include "terminal/logbook/logbook.h"
#include "winport/os/clock.h"
#include "winport/base/debug_output.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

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

// Parts of a line are copied a block at a time, over their end, into room
// made for them: a part is a few bytes, and a call to memcpy costs more.
constexpr std::size_t kBlock = 16;

std::string OneLine(std::string_view text) {
  std::string out(text);
  winport::BlankBreaks(out.data(), out.size());
  return out;
}

// The index of a day's lines, kept as its decimal digits and counted on in
// place: a line converts no number for it.
class LineIndex {
 public:
  static constexpr std::size_t kRoom = 20;  // what PutNext writes over, at most

  LineIndex() { Reset(); }
  void Reset() {
    begin_ = kEnd - 1;
    digits_[begin_] = '0';
  }
  // Counts on to the next index and writes it at `at`; the end of its digits.
  char* PutNext(char* at) {
    std::size_t digit = kEnd;
    while (digit > begin_ && digits_[digit - 1] == '9') digits_[--digit] = '0';
    if (digit == begin_) {
      digits_[--begin_] = '1';
    } else {
      ++digits_[digit - 1];
    }
    std::memcpy(at, digits_ + begin_, kBlock);
    return at + (kEnd - begin_);
  }

 private:
  static constexpr std::size_t kEnd = 16;  // more digits than a day has lines
  static_assert(kEnd <= kRoom);
  char digits_[kEnd + kBlock] = {};
  std::size_t begin_;
};

// Where a line comes from: its source (on one line) and line, and for a
// LogSite the line's end already put together.
struct Origin {
  std::string_view source;
  int line;
  std::string_view end;  // empty: put together for the line; else readable a block past its size
};

constexpr std::size_t kLineNumberRoom = 11;  // any int and its sign

std::size_t EndRoom(const Origin& origin) {
  return origin.end.empty() ? origin.source.size() + kLineNumberRoom + 4 : origin.end.size() + kBlock;
}

// Puts the line's end together at `at` from its source and line; the end of
// what was written.
char* PutSourceAndLine(char* at, const Origin& origin) {
  *at++ = '\t';
  std::memcpy(at, origin.source.data(), origin.source.size());
  at += origin.source.size();
  *at++ = ':';
  at = std::to_chars(at, at + kLineNumberRoom, origin.line).ptr;
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

// Writes the line's last column and its CRLF at `at`, in EndRoom(origin);
// the end of what was written.
char* PutEnd(char* at, const Origin& origin) {
  if (origin.end.empty()) return PutSourceAndLine(at, origin);
  for (std::size_t done = 0; done < origin.end.size(); done += kBlock) {
    std::memcpy(at + done, origin.end.data() + done, kBlock);
  }
  return at + origin.end.size();
}

bool IsErrorText(std::string_view text) { return text.starts_with("Error") || text.starts_with("ERROR"); }

// The bytes of one day's file that have not reached it yet.  A line is
// written in room made for it at the end, which is not filled first, and the
// bytes that reached the file are passed over rather than moved.
class Waiting {
 public:
  explicit Waiting(fs::path file) : file_(std::move(file)) {}

  const fs::path& file() const { return file_; }
  std::string_view bytes() const { return std::string_view(room_.get() + begin_, end_ - begin_); }
  // Room for `size` more bytes, which Add then takes up to where they end.
  char* Room(std::size_t size) {
    if (capacity_ - end_ < size) Grow(size);
    return room_.get() + end_;
  }
  void Add(const char* end) { end_ = static_cast<std::size_t>(end - room_.get()); }
  // The first `count` bytes are gone.
  void Drop(std::size_t count) { begin_ += count; }

 private:
  void Grow(std::size_t size) {
    const std::size_t kept = end_ - begin_;
    // Room for what is written at once: the bytes are not moved as they gather.
    capacity_ = std::max({kFlushBytes + kFlushBytes / 16, 2 * capacity_, kept + size});
    auto room = std::make_unique_for_overwrite<char[]>(capacity_);
    if (kept != 0) std::memcpy(room.get(), room_.get() + begin_, kept);
    room_ = std::move(room);
    begin_ = 0;
    end_ = kept;
  }

  fs::path file_;
  std::unique_ptr<char[]> room_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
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

  // Writes a line whose text `print` puts on one line at the place it is
  // given, in no more than `text_room` bytes, and returns the end of.
  template <typename Print>
  void Write(std::size_t text_room, const Origin& origin, Print print) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The clock is read once a line, under the lock, so times follow the index.
    const std::int64_t now_ms = winport::GetClock().LocalMs();
    if (now_ms / 1000 != second_) NewSecond(now_ms);
    if (!started_) {
      if (captures_.empty()) return;
      unstarted_.resize(text_room);
      char* const text = unstarted_.data();
      const std::string_view line_text(text, static_cast<std::size_t>(print(text) - text));
      Capture(IsErrorText(line_text) ? kError : kInformation, line_text, origin);
      return;
    }
    if (day_changed_) StartDay();
    if (waiting_.empty() || new_file_) {
      waiting_.emplace_back(file_);
      new_file_ = false;
    }
    // index, time, type, text, source:line, as "%d\t%s\t%s\t%s\t%s:%d\r\n",
    // written in place: room for the longest line, then cut to what it took.
    // The text is printed after room for the longer type, and moved up to the
    // shorter one.
    Waiting& waiting = waiting_.back();
    char* const start =
        waiting.Room(LineIndex::kRoom + sizeof time_ + kInformation.size() + text_room + EndRoom(origin));
    char* at = index_.PutNext(start);
    std::memcpy(at, time_, sizeof time_);
    at += sizeof time_;
    char* text = at + kInformation.size();
    const std::size_t size = static_cast<std::size_t>(print(text) - text);
    const bool error = IsErrorText(std::string_view(text, size));
    const std::string_view type = error ? kError : kInformation;
    std::memcpy(at, type.data(), type.size());
    if (error) text = static_cast<char*>(std::memmove(at + type.size(), text, size));
    at = PutEnd(text + size, origin);
    waiting.Add(at);
    if (!captures_.empty()) Capture(type, std::string_view(text, size), origin);
    waiting_bytes_ += static_cast<std::size_t>(at - start);
    // A file that cannot be written is tried again once a second, not on every
    // line; a clock put back counts as a second gone.
    if ((waiting_bytes_ >= kFlushBytes && !failing_) || now_ms - last_flush_ms_ >= kFlushIntervalMs ||
        now_ms < last_flush_ms_) {
      FlushLocked();
      last_flush_ms_ = now_ms;
    }
    if (waiting_bytes_ > kMaxWaitingBytes) DropOverflow();
  }

  void Write(std::string_view text, const Origin& origin) {
    Write(text.size(), origin, [text](char* at) {
      std::memcpy(at, text.data(), text.size());
      winport::BlankBreaks(at, text.size());
      return at + text.size();
    });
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
  // The types of a line, each with the tab after it.
  static constexpr std::string_view kInformation = "InforMation\t";
  static constexpr std::string_view kError = "Error\t";

  // A line's "hh:mm:ss" and its day, put together once a second: every line
  // of the order path comes through here.
  void NewSecond(std::int64_t local_ms) {
    const winport::SYSTEMTIME t = winport::LocalMsToSystemTime(local_ms);
    char* at = time_;
    *at++ = '\t';
    for (const int part : {t.wHour, t.wMinute, t.wSecond}) {
      if (at != time_ + 1) *at++ = ':';
      *at++ = static_cast<char>('0' + part / 10);
      *at++ = static_cast<char>('0' + part % 10);
    }
    *at = '\t';
    line_day_ = winport::ZeroFill(t.wYear, 4) + winport::ZeroFill(t.wMonth, 2) + winport::ZeroFill(t.wDay, 2);
    day_changed_ = line_day_ != day_;
    second_ = local_ms / 1000;
  }

  // The lines from here on go to the file of the day the clock has reached.
  void StartDay() {
    FlushLocked();
    day_ = line_day_;
    index_.Reset();
    file_ = folder_ / (day_ + ".txt");
    new_file_ = true;
    day_changed_ = false;
  }

  // `type` with its tab, `text` on one line.
  void Capture(std::string_view type, std::string_view text, const Origin& origin) {
    const LogLine entry{std::string(time_ + 1, 8), std::string(type.substr(0, type.size() - 1)), std::string(text),
                        std::string(origin.source), origin.line};
    for (const auto& weak : captures_) {
      if (auto capture = weak.lock()) {
        std::lock_guard<std::mutex> capture_lock(capture->mutex);
        capture->lines.push_back(entry);
      }
    }
  }

  // Appends what waits to its files, oldest first.  What a file does not take
  // keeps waiting, from the first byte it did not take, so a line cut by a
  // full disk goes on where it stopped when the file can be written again.
  bool FlushLocked() {
    while (!waiting_.empty()) {
      Waiting& front = waiting_.front();
      std::size_t written = 0;
      const winport::FileStatus status =
          winport::GetFileSystem().AppendToFile(front.file(), front.bytes(), winport::FileMode::kShared, &written);
      front.Drop(written);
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

  // Drops the oldest whole lines, a flush's worth at a time, when more than
  // kMaxWaitingBytes wait, and tells how many went.
  void DropOverflow() {
    constexpr std::size_t kKeep = kMaxWaitingBytes - kFlushBytes;
    int dropped = 0;
    while (waiting_bytes_ > kKeep && !waiting_.empty()) {
      Waiting& front = waiting_.front();
      const std::string_view bytes = front.bytes();
      std::size_t cut = 0;
      while (cut < bytes.size() && waiting_bytes_ - cut > kKeep) {
        const std::size_t end = bytes.find("\r\n", cut);
        cut = end == std::string_view::npos ? bytes.size() : end + 2;
        ++dropped;
      }
      front.Drop(cut);
      waiting_bytes_ -= cut;
      if (cut == bytes.size()) waiting_.pop_front();
    }
    winport::OutputDebugString(winport::Format("Logbook: %d lines dropped, the daily log cannot be written", dropped));
  }

  std::mutex mutex_;
  bool started_ = false;
  fs::path folder_;
  std::string day_;
  fs::path file_;          // the file of day_ in folder_
  bool new_file_ = false;  // file_ changed since the last line waiting
  LineIndex index_;
  std::deque<Waiting> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool failing_ = false;
  std::int64_t last_flush_ms_ = 0;  // local time
  std::int64_t second_ = -1;        // of the last line's time
  char time_[10] = {};              // its "hh:mm:ss", between tabs
  std::string unstarted_;           // the text of a line before the log is started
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
  DailyLog::Instance().Write(text, Origin{"", 0, ""});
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
    DailyLog::Instance().Write(line ? line : "(null)", Origin{current.source, current.line, ""});
    return;
  }
  current.text.clear();
  winport::AppendFormatArgs(current.text, format, args);
  va_end(args);
  DailyLog::Instance().Write(current.text, Origin{current.source, current.line, ""});
}

LogSite::LogSite(std::string_view source, int line, std::string format)
    : source_(OneLine(source)),
      line_(line),
      format_(std::move(format), winport::PreparedFormat::Breaks::kBlanked),
      end_("\t" + source_ + ":" + std::to_string(line) + "\r\n"),
      end_size_(end_.size()) {
  end_.append(kBlock, '\0');  // read a block at a time
}

namespace internal {

void WriteLogLine(const LogSite& site, const winport::FormatArg* args, std::size_t argument_room) {
  const winport::PreparedFormat& format = site.format();
  DailyLog::Instance().Write(format.Room(argument_room), Origin{site.source(), site.line(), site.end()},
                             [&format, args](char* at) { return format.Print(at, args); });
}

void WriteLogPrintf(const LogSite* site, ...) {
  ThreadLine& current = CurrentThreadLine();
  va_list args;
  va_start(args, site);
  current.text.clear();
  winport::AppendFormatArgs(current.text, site->format().text(), args);
  va_end(args);
  DailyLog::Instance().Write(current.text, Origin{site->source(), site->line(), site->end()});
}

}  // namespace internal

int FFlushLog() { return DailyLog::Instance().Flush() ? 1 : 0; }

LogCapture::LogCapture() : state_(std::make_shared<State>()) { DailyLog::Instance().AddCapture(state_); }

LogCapture::~LogCapture() = default;

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->lines;
}

}  // namespace terminal
