// Worker threads of the system.
//
// A Thread runs its body on a new thread from Start until the body returns.
// The body gets a stop token: RequestStop sets it and wakes the worker's
// message loop, so a worker that pumps until the token is set, or waits on a
// std::condition_variable_any with the token, ends promptly.
//
// Join waits for the worker to end while answering what other threads — the
// worker above all — send to the joining thread's windows; posted messages,
// timers and sockets wait for that thread's loop.  So a worker inside a
// SendMessage to the joiner finishes, and joining never deadlocks on it.  The
// end of the worker also wakes the loop of the thread that started it and of
// the one joining it, so either may PumpUntil the worker is no longer running.
//
// Start, Join and destruction belong to the owning thread; RequestStop,
// running and stop_requested may be called from any thread, the worker
// included.  Joining on the worker itself returns false without waiting.
// The destructor requests a stop and joins.
#ifndef WINPORT_THREAD_H_
#define WINPORT_THREAD_H_

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace winport {

class Thread {
 public:
  using Body = std::function<void(std::stop_token)>;

  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts `body` on a new thread.  False when a worker was started and not
  // yet joined, or no thread could be made.
  bool Start(Body body);
  bool Start(std::function<void()> body);

  void RequestStop();
  // Waits for the worker's end (see above).  True when it was joined.
  bool Join();

  // Started and not yet joined.
  bool joinable() const { return thread_.joinable(); }
  // Started, and its body has not returned yet.
  bool running() const;
  bool stop_requested() const;
  // The calling thread is the worker.
  bool IsCurrent() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace winport

#endif  // WINPORT_THREAD_H_
