// A window for tests that records every message it receives, and on which
// thread, and can be told how to answer.
#ifndef WINPORT_TESTING_RECORDING_WINDOW_H_
#define WINPORT_TESTING_RECORDING_WINDOW_H_

#include <functional>
#include <atomic>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#include "winport/message_loop.h"
#include "winport/window.h"

namespace winport::testing {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::thread::id thread;
};

class RecordingWindow : public Window {
 public:
  ~RecordingWindow() override {
    if (hwnd()) DestroyWindow(hwnd());
  }

  bool CreateTopLevel(const char* class_name = "TestWnd", const char* caption = "test") {
    return Create(class_name, caption, 0, RECT{0, 0, 100, 100});
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      received_.push_back(Received{message, wParam, lParam, std::this_thread::get_id()});
    }
    if (handler) {
      if (auto answer = handler(message, wParam, lParam)) return *answer;
    }
    return Window::WindowProc(message, wParam, lParam);
  }

  // Messages at or above WM_USER, and WM_TIMER/WM_COPYDATA, in arrival order.
  std::vector<Received> UserMessages() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<Received> out;
    for (const Received& r : received_) {
      if (r.message >= WM_USER || r.message == WM_TIMER || r.message == WM_COPYDATA) out.push_back(r);
    }
    return out;
  }

  std::vector<UINT> AllMessageNumbers() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<UINT> out;
    for (const Received& r : received_) out.push_back(r.message);
    return out;
  }

  std::size_t Count(UINT message) const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::size_t n = 0;
    for (const Received& r : received_) n += r.message == message;
    return n;
  }

  std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> handler;

 private:
  mutable std::mutex mutex_;
  std::vector<Received> received_;
};

// Runs `call` on another thread while this thread pumps its messages (so the
// call may send to this thread's windows), and returns its result.  A WM_NULL
// posted to `pumping_window` after the call wakes the pump to see it is done.
template <typename F>
auto CallFromOtherThread(HWND pumping_window, F call) {
  decltype(call()) value{};
  std::atomic<bool> done{false};
  std::thread other([&] {
    value = call();
    done = true;  // before the wake-up below, so the pump sees it
    PostMessage(pumping_window, WM_NULL);
  });
  PumpUntil([&] { return done.load(); });
  other.join();
  return value;
}

}  // namespace winport::testing

#endif  // WINPORT_TESTING_RECORDING_WINDOW_H_
