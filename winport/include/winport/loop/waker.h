// Waking a thread's loop from another thread.
//
// A loop that waits for a condition another thread makes true (PumpUntil in
// ui/message_loop.h, a thread's join) needs that thread to wake it: the other
// thread sets what the condition reads, then calls Wake on a Waker of the
// waiting thread.  This is the one way one thread wakes another's loop.
#ifndef WINPORT_WAKER_H_
#define WINPORT_WAKER_H_

#include <memory>

namespace winport {

namespace internal {
class ThreadQueue;
}

// Wakes one thread's loop from any thread; the loop then looks at its
// condition again.  Copyable; waking a thread that has ended, or a
// default-made Waker, does nothing.
class Waker {
 public:
  Waker() = default;
  void Wake() const;

 private:
  friend Waker CurrentThreadWaker();
  explicit Waker(std::weak_ptr<internal::ThreadQueue> queue);
  std::weak_ptr<internal::ThreadQueue> queue_;
};

// A Waker of the calling thread's loop.
Waker CurrentThreadWaker();

}  // namespace winport

#endif  // WINPORT_WAKER_H_
