// This program's side of window sharing (internal to winport): its slot in
// the sandbox's folder and the server thread that answers the other
// programs.  The server thread answers look-ups itself, queues posts on the
// window's thread, and hands sends to that thread without waiting, so it
// never blocks on a window procedure; a sender that hangs up before its
// message is taken withdraws it.
#ifndef WINPORT_SRC_SHARING_SERVER_H_
#define WINPORT_SRC_SHARING_SERVER_H_

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loop/thread_queue.h"
#include "winport/base/types.h"

namespace winport::internal {

class Sharing : public std::enable_shared_from_this<Sharing> {
 public:
  // Takes the folder's and the listening socket's descriptors.
  Sharing(int dir_fd, int listen_fd, unsigned slot);
  ~Sharing();
  Sharing(const Sharing&) = delete;
  Sharing& operator=(const Sharing&) = delete;

  int dir_fd() const { return dir_fd_; }
  unsigned slot() const { return slot_; }

  // Numbers of message names this program has registered: a name keeps its
  // number for the sandbox's life, so the table is read once per name.
  std::optional<UINT> KnownNumber(const std::string& upper_name) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = known_numbers_.find(upper_name);
    return it == known_numbers_.end() ? std::nullopt : std::optional<UINT>(it->second);
  }
  void KeepNumber(const std::string& upper_name, UINT number) {
    std::lock_guard<std::mutex> guard(mutex_);
    known_numbers_.emplace(upper_name, number);
  }

  void Start();
  // Ends the server thread and gives the slot back.
  void Stop();

 private:
  struct Pending {
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<SentMessage> sent;
    bool abandoned = false;  // the sender hung up while the message ran
  };
  struct Completion {
    int fd;
    bool answered;
    LRESULT result;
  };

  void Wake();
  // Runs on the window's thread once a send is answered.
  void Complete(int fd, const SentMessage& sent);
  void Serve();
  void AnswerCompleted(std::map<int, Pending>& pending);
  // The sender hung up (time-out or end): withdraw its message if not begun;
  // one already running keeps its connection until answered, so the number
  // is not reused under it.
  static void Abandon(std::map<int, Pending>& pending, int fd);
  void Answer(int fd, std::map<int, Pending>& pending);

  const int dir_fd_;
  const int listen_fd_;
  const int wake_fd_;
  const unsigned slot_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<Completion> completions_;
  std::map<std::string, UINT> known_numbers_;
};

}  // namespace winport::internal

#endif  // WINPORT_SRC_SHARING_SERVER_H_
