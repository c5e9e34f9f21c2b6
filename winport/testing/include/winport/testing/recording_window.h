// A window for tests that records every message it receives, and on which
// thread, and can be told how to answer.  A WM_COPYDATA block lives only
// during the call, so its kind and bytes are copied into the record then.
// The window belongs to the thread that creates it; the records may be read
// from any thread.
#ifndef WINPORT_TESTING_RECORDING_WINDOW_H_
#define WINPORT_TESTING_RECORDING_WINDOW_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace winport::testing {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::thread::id thread;
  std::uintptr_t copy_kind = 0;  // dwData of a WM_COPYDATA block
  std::string copy_data;         // the bytes of a WM_COPYDATA block
};

inline constexpr const char* kTestWindowClass = "TestWnd";

class RecordingWindow : public Window {
 public:
  // Not yet created: call CreateTopLevel, or Create as a child.
  RecordingWindow() = default;
  // Created at once as a top-level window of `class_name`.
  explicit RecordingWindow(const char* class_name) { CreateTopLevel(class_name); }
  ~RecordingWindow() override {
    if (hwnd()) DestroyWindow(hwnd());
  }

  bool CreateTopLevel(const char* class_name = kTestWindowClass, const char* caption = "test") {
    return Create(class_name, caption, 0, RECT{0, 0, 100, 100});
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    Received record;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.thread = std::this_thread::get_id();
    if (message == WM_COPYDATA && lParam != 0) {
      const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      record.copy_kind = block->dwData;
      if (block->lpData != nullptr) record.copy_data.assign(static_cast<const char*>(block->lpData), block->cbData);
    }
    {
      std::lock_guard<std::mutex> guard(mutex_);
      received_.push_back(std::move(record));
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

  // The bytes of every WM_COPYDATA block, in arrival order.
  std::vector<std::string> CopyData() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> out;
    for (const Received& r : received_) {
      if (r.message == WM_COPYDATA) out.push_back(r.copy_data);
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

}  // namespace winport::testing

#endif  // WINPORT_TESTING_RECORDING_WINDOW_H_
