#include "log_checkpointer.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

#include "winport/base/debug_output.h"
#include "winport/base/text.h"

namespace terminal {

LogCheckpointer::LogCheckpointer(std::filesystem::path file) : file_(std::move(file)) {}

LogCheckpointer::~LogCheckpointer() {
  {
    std::lock_guard<std::mutex> lock(wake_->mutex());
    stopping_ = true;
  }
  wake_->NotifyAll();
  worker_.Join();
}

void LogCheckpointer::Committed(int frames) {
  if (frames < due_at_) due_at_ = 0;  // the log started again
  const bool due = frames >= due_at_ + kFrames;
  {
    std::lock_guard<std::mutex> lock(wake_->mutex());
    last_commit_ms_ = winport::GetClock().NowMs();
    if (due) due_ = true;
    if (frames >= kMostFrames) urgent_ = true;
  }
  if (!due) return;
  due_at_ = frames;
  // Started on the first need: a store that never fills its log has no worker.
  if (!worker_.joinable() && !worker_.Start([this] { Run(); })) {
    winport::OutputDebugString("Userstore: no thread for checkpoints; the log waits for the store's close");
    return;
  }
  wake_->NotifyAll();
}

void LogCheckpointer::Run() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    winport::OutputDebugString(
        winport::Format("Userstore: cannot open %s for checkpoints: %s", file_.c_str(), sqlite3_errmsg(db)));
    sqlite3_close(db);
    return;
  }
  // A new connection knows the file logs ahead only once it has read it.
  sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
  std::unique_lock<std::mutex> lock(wake_->mutex());
  for (;;) {
    wake_->WaitUntil(lock, winport::kNoDeadline, [this] { return due_ || stopping_; });
    // Then a pause in the commits, unless the log has grown too long.
    while (!stopping_ && !urgent_) {
      const std::int64_t quiet_at = last_commit_ms_ + kQuietMs;
      if (winport::GetClock().NowMs() >= quiet_at) break;
      wake_->WaitUntil(lock, quiet_at, [this] { return stopping_ || urgent_; });
    }
    if (stopping_) break;
    due_ = false;
    urgent_ = false;
    lock.unlock();
    Checkpoint(db);
    lock.lock();
  }
  lock.unlock();
  sqlite3_close(db);
}

bool LogCheckpointer::Checkpoint(sqlite3* db) {
  // Passive: copies what no reader still needs and never waits for the
  // writer; what is left goes at the next checkpoint.
  if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) return true;
  winport::OutputDebugString(
      winport::Format("Userstore: checkpoint of %s failed: %s", file_.c_str(), sqlite3_errmsg(db)));
  return false;
}

}  // namespace terminal
