// Copies the store's write-ahead log into its file on a thread of its own.
//
// SQLite would otherwise do it inside the commit that fills the log, and sync
// the file there: the order path would wait for the disk.  Here the writer
// only calls Wake (cheap, from its commit hook); the worker opens its own
// connection and runs a passive checkpoint, which never blocks the writer,
// and syncs.  A committed write is in the log before that, so a killed
// process loses nothing: the next open replays the log.
//
// Created, woken and destroyed by the store's thread; the destructor stops
// and joins the worker.
#ifndef TERMINAL_USERSTORE_LOG_CHECKPOINTER_H_
#define TERMINAL_USERSTORE_LOG_CHECKPOINTER_H_

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>

#include "winport/thread.h"

namespace terminal {

class LogCheckpointer {
 public:
  // Frames in the log after which a checkpoint is due: SQLite's own limit.
  static constexpr int kFrames = 1000;

  explicit LogCheckpointer(std::filesystem::path file);
  ~LogCheckpointer();
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

  // The log holds `frames` frames after a commit; a checkpoint starts on the
  // worker each time kFrames more have come since the last one.
  void Committed(int frames);

 private:
  void Run(std::stop_token stop);

  std::filesystem::path file_;
  int woken_at_ = 0;  // frames in the log at the last wake (store's thread)
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool due_ = false;
  winport::Thread worker_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_LOG_CHECKPOINTER_H_
