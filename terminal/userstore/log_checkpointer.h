// Copies the store's write-ahead log into its file on a thread of its own.
//
// SQLite would otherwise do it inside the commit that fills the log, and sync
// the file there: the order path would wait for the disk.  Here the writer
// only reports its commits (cheap, from its commit hook); the worker opens
// its own connection and runs a passive checkpoint, which never blocks the
// writer, and syncs.  A committed write is in the log before that, so a
// killed process loses nothing: the next open replays the log.
//
// A due checkpoint waits for a pause in the commits (kQuietMs), so its syncs
// do not run beside the next orders' writes; once the log passes kMostFrames
// it runs without waiting.  After a checkpoint that copied everything, the
// next commit starts the log again from its beginning.
//
// Created, told of commits and destroyed by the store's thread; the
// destructor stops and joins the worker.
#ifndef TERMINAL_USERSTORE_LOG_CHECKPOINTER_H_
#define TERMINAL_USERSTORE_LOG_CHECKPOINTER_H_

#include <cstdint>
#include <filesystem>
#include <memory>

#include "winport/os/clock.h"
#include "winport/loop/thread.h"

struct sqlite3;

namespace terminal {

class LogCheckpointer {
 public:
  // Frames in the log after which a checkpoint is due: SQLite's own limit.
  static constexpr int kFrames = 1000;
  // Frames after which a due checkpoint no longer waits for a pause.
  static constexpr int kMostFrames = 10 * kFrames;
  // Milliseconds without a commit that make a pause.
  static constexpr std::int64_t kQuietMs = 100;

  explicit LogCheckpointer(std::filesystem::path file);
  ~LogCheckpointer();
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

  // A commit left `frames` frames in the log.  A checkpoint is due each time
  // kFrames more have come since the last one was made due.
  void Committed(int frames);

 private:
  void Run();
  // Copies the log through the worker's connection; false on failure.
  bool Checkpoint(sqlite3* db);

  std::filesystem::path file_;
  int due_at_ = 0;  // frames in the log when the last checkpoint was made due (store's thread)
  std::shared_ptr<winport::ClockCondition> wake_ = winport::ClockCondition::Create();
  // Guarded by wake_->mutex():
  bool due_ = false;
  bool urgent_ = false;
  bool stopping_ = false;
  std::int64_t last_commit_ms_ = 0;
  winport::Thread worker_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_LOG_CHECKPOINTER_H_
