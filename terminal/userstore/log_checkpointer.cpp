#include "log_checkpointer.h"

#include <sqlite3.h>

#include <utility>

#include "winport/debug_output.h"
#include "winport/text.h"

namespace terminal {

LogCheckpointer::LogCheckpointer(std::filesystem::path file) : file_(std::move(file)) {}

LogCheckpointer::~LogCheckpointer() {
  worker_.RequestStop();
  worker_.Join();
}

void LogCheckpointer::Committed(int frames) {
  // Once per kFrames new frames.  A checkpoint that copied the whole log lets
  // the next commit start it again from its beginning; under a stream of
  // commits it is always a few frames behind, and waking it on every commit
  // would only sync the files again and again.
  if (frames < woken_at_) woken_at_ = 0;  // the log started again
  if (frames < woken_at_ + kFrames) return;
  woken_at_ = frames;
  // Started on the first need: a store that never fills its log has no worker.
  if (!worker_.joinable() && !worker_.Start([this](std::stop_token stop) { Run(stop); })) {
    winport::OutputDebugString("Userstore: no thread for checkpoints; the log waits for the store's close");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    due_ = true;
  }
  wake_.notify_one();
}

void LogCheckpointer::Run(std::stop_token stop) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    winport::OutputDebugString(
        winport::Format("Userstore: cannot open %s for checkpoints: %s", file_.c_str(), sqlite3_errmsg(db)));
    sqlite3_close(db);
    return;
  }
  // A new connection knows the file logs ahead only once it has read it.
  sqlite3_exec(db, "PRAGMA journal_mode", nullptr, nullptr, nullptr);
  std::unique_lock<std::mutex> lock(mutex_);
  while (wake_.wait(lock, stop, [this] { return due_; })) {
    due_ = false;
    lock.unlock();
    // Passive: copies what no reader still needs and never waits for the
    // writer; what is left goes at the next wake.
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
      winport::OutputDebugString(winport::Format("Userstore: checkpoint of %s failed: %s", file_.c_str(),
                                                 sqlite3_errmsg(db)));
    }
    lock.lock();
  }
  lock.unlock();
  sqlite3_close(db);
}

}  // namespace terminal
