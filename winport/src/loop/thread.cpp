#include "winport/loop/thread.h"

#include <atomic>
#include <mutex>
#include <system_error>

#include "loop/thread_queue.h"
#include "winport/ui/message_loop.h"

namespace winport {

// What the worker and the threads waiting for it share.  It is made before
// the worker starts, so the worker may ask its Thread anything at once.
struct Thread::State {
  std::stop_source stop;
  std::atomic<std::thread::id> worker;
  std::atomic<bool> ended{false};
  std::mutex mutex;
  Waker starter;
  Waker joiner;

  void End() {
    Waker starter_copy;
    Waker joiner_copy;
    {
      std::lock_guard<std::mutex> lock(mutex);
      ended = true;
      starter_copy = starter;
      joiner_copy = joiner;
    }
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
  state_ = state;
  try {
    thread_ = std::thread([state, body = std::move(body)] {
      state->worker = std::this_thread::get_id();
      {
        // A stop wakes the worker's loop, should it be pumping.
        std::stop_callback wake(state->stop.get_token(), [waker = CurrentThreadWaker()] { waker.Wake(); });
        body(state->stop.get_token());
      }
      state->End();
    });
  } catch (const std::system_error&) {
    state_.reset();
    return false;
  }
  return true;
}

bool Thread::Start(std::function<void()> body) {
  return Start([body = std::move(body)](std::stop_token) { body(); });
}

void Thread::RequestStop() {
  if (state_) state_->stop.request_stop();
}

bool Thread::Join() {
  if (IsCurrent() || !thread_.joinable()) return false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->joiner = CurrentThreadWaker();
  }
  internal::ThreadQueue::Current()->AnswerSentUntil([state = state_.get()] { return state->ended.load(); },
                                                    kNoDeadline);
  thread_.join();
  return true;
}

bool Thread::running() const { return state_ && !state_->ended; }

bool Thread::stop_requested() const { return state_ && state_->stop.stop_requested(); }

bool Thread::IsCurrent() const { return state_ && state_->worker.load() == std::this_thread::get_id(); }

}  // namespace winport
