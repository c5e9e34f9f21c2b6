/*
 * Runs a body on a worker thread and lets its starter and joiner keep handling messages while it
 * works. Start shares a State with the worker, which marks it ended and wakes both when the body
 * returns. Join first answers sent messages until that mark appears, and only then joins the
 * native thread.
 */
#include "winport/thread.h"

#include <atomic>
#include <mutex>
#include <system_error>

#include "thread_queue.h"
#include "winport/message_loop.h"

namespace winport {

// What the worker and the threads waiting for it share; it outlives both.
struct Thread::State {
  std::atomic<bool> ended{false};
  std::mutex mutex;
  Waker starter;
  Waker joiner;

  void End() {
    Waker starter_copy;
    Waker joiner_copy;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Set under the mutex Join uses to register its waker: either End sees the joiner, or the
      // joiner finds ended already true.
      ended = true;
      starter_copy = starter;
      joiner_copy = joiner;
    }
    // Woken from copies, after the mutex is released.
    starter_copy.Wake();
    joiner_copy.Wake();
  }
};

Thread::~Thread() {
  if (!thread_.joinable()) return;
  if (IsCurrent()) {
    // Destroyed by its own worker: nobody is left to join it.
    thread_.detach();
    return;
  }
  RequestStop();
  Join();
}

bool Thread::Start(Body body) {
  if (thread_.joinable()) return false;
  auto state = std::make_shared<State>();
  state->starter = CurrentThreadWaker();
  try {
    thread_ = std::jthread([state, body = std::move(body)](std::stop_token token) {
      {
        // A stop wakes the worker's loop, should it be pumping.
        std::stop_callback wake(token, [waker = CurrentThreadWaker()] { waker.Wake(); });
        body(token);
      }
      state->End();
    });
  } catch (const std::system_error&) {
    // Neither thread_ nor state_ has changed, so Start may be tried again.
    return false;
  }
  state_ = std::move(state);
  return true;
}

bool Thread::Start(std::function<void()> body) {
  return Start([body = std::move(body)](std::stop_token) { body(); });
}

void Thread::RequestStop() { thread_.request_stop(); }

bool Thread::Join() {
  if (!thread_.joinable() || IsCurrent()) return false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->joiner = CurrentThreadWaker();
  }
  // The worker may be blocked sending a message to this thread; a plain join would then deadlock.
  internal::ThreadQueue::Current()->AnswerSentUntil([state = state_.get()] { return state->ended.load(); },
                                                    kNoDeadline);
  thread_.join();
  return true;
}

// False before the first Start, and already false once the body has ended, even if not yet joined.
bool Thread::running() const { return state_ && !state_->ended; }

}  // namespace winport
