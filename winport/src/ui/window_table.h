// The window table (internal to winport): every window's record by its
// handle, for the window layer's files (table, position, paint, default
// procedure), and the procedure and thread queue of a window.
#ifndef WINPORT_SRC_WINDOW_TABLE_H_
#define WINPORT_SRC_WINDOW_TABLE_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "loop/thread_queue.h"
#include "winport/base/rect.h"
#include "winport/base/types.h"
#include "winport/ui/window.h"

namespace winport {

namespace internal {

// Calls the window procedure of `hwnd` on the calling thread.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The queue of the thread that owns `hwnd`, or null.
std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd);

struct WindowRecord {
  Window* object = nullptr;
  std::shared_ptr<internal::ThreadQueue> queue;
  std::string class_name;
  std::string text;
  DWORD style = 0;
  HWND parent = 0;
  UINT control_id = 0;
  RECT rect;
  bool visible = false;
  bool enabled = true;
  bool destroying = false;
  std::vector<HWND> children;
  RECT update;  // client coordinates; empty when there is nothing to paint
  bool erase = false;
  DWORD ex_style = 0;
  SCROLLINFO bars[2];  // SB_HORZ, SB_VERT
  LPARAM icons[2] = {0, 0};  // ICON_SMALL, ICON_BIG
};

}  // namespace internal

// The process's windows.  Handles grow and are never reused, so a stale handle
// never reaches a newer window.  Window procedures are never called with the
// table's lock held.
class WindowTable {
 public:
  static WindowTable& Get() {
    static WindowTable* table = new WindowTable;
    return *table;
  }

  // Every message sent to a window goes through the table first, so the
  // queues learn how to deliver before the first one arrives.
  WindowTable() { internal::SetSentMessageDelivery({&internal::CallWindowProcedure, &GetClassName}); }

  std::mutex mutex;
  std::map<HWND, internal::WindowRecord> windows;  // ordered by handle = creation order
  HWND next_handle = 0x00010000;

  internal::WindowRecord* Find(HWND hwnd) {
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : &it->second;
  }

  static void SetHandle(Window& window, HWND hwnd) { window.hwnd_ = hwnd; }
};

namespace internal {

inline WindowTable& Table() { return WindowTable::Get(); }

// Reads one field of a window's record under the table's lock.
template <typename T, typename F>
T ReadRecord(HWND hwnd, T fallback, F read) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const WindowRecord* record = table.Find(hwnd);
  return record ? read(*record) : fallback;
}

template <typename F>
bool WriteRecord(HWND hwnd, F write) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  WindowRecord* record = table.Find(hwnd);
  if (!record) return false;
  write(*record);
  return true;
}

}  // namespace internal

}  // namespace winport

#endif  // WINPORT_SRC_WINDOW_TABLE_H_
