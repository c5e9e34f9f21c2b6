/*
 * Holds a thread's queue weakly, so a wake after the queue is gone does nothing.
 */
#include "winport/loop/waker.h"

#include "loop/thread_queue.h"

namespace winport {

Waker::Waker(std::weak_ptr<internal::ThreadQueue> queue) : queue_(std::move(queue)) {}

void Waker::Wake() const {
  if (auto queue = queue_.lock()) queue->Wake();
}

Waker CurrentThreadWaker() { return Waker(internal::ThreadQueue::Current()); }

}  // namespace winport
