/*
 * Keeps the process's windows as records in one table keyed by handle, and implements the window
 * functions on top of it. A record names the queue of the thread that created the window: a
 * message from that thread calls the procedure directly, one from elsewhere goes through the
 * queue, and a handle missing from the table may belong to another program. Functions change a
 * record under the table's lock and send the resulting messages after releasing it, because a
 * procedure may call back into them and the mutex is not recursive.
 */
#include "winport/ui/window.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "ipc/cross_process.h"
#include "loop/thread_queue.h"
#include "winport/gfx/sysparams.h"
#include "winport/ui/input.h"
#include "winport/ui/message_loop.h"
#include "winport/base/paint_messages.h"
#include "winport/base/rect.h"
#include "winport/base/text.h"

namespace winport {

namespace {

struct WindowRecord {
  // Not owned. The record is unlinked when the window or its object is destroyed, so that no
  // look-up returns a dead object. Null means default processing only.
  Window* object = nullptr;
  // Belongs to the thread that created the window, the only one that may run its procedure or
  // destroy it through DestroyWindow.
  std::shared_ptr<internal::ThreadQueue> queue;
  std::string class_name;
  std::string text;
  DWORD style = 0;
  HWND parent = 0;
  UINT control_id = 0;
  // Relative to the parent's top left corner; GetWindowRect adds up the ancestors' offsets.
  RECT rect;
  bool visible = false;
  bool enabled = true;
  // Set at the start of DestroyWindow and not cleared again. It stops a nested destroy and hides
  // the window from FindWindowEx.
  bool destroying = false;
  // In the order they were linked, which is also the order GetDlgItem searches.
  std::vector<HWND> children;
  RECT update;  // client coordinates; empty when there is nothing to paint
  bool erase = false;
  DWORD ex_style = 0;
  SCROLLINFO bars[2];  // SB_HORZ, SB_VERT
  LPARAM icons[2] = {0, 0};  // ICON_SMALL, ICON_BIG
};

}  // namespace

// The process's windows.  Handles grow and are never reused, so a stale handle
// never reaches a newer window.  Window procedures are never called with the
// table's lock held.
class WindowTable {
 public:
  static WindowTable& Get() {
    // Not freed, so windows destroyed during process exit still find their table.
    static WindowTable* table = new WindowTable;
    return *table;
  }

  std::mutex mutex;
  std::map<HWND, WindowRecord> windows;  // ordered by handle = creation order
  HWND next_handle = 0x00010000;

  // Call it with the mutex held, and do not use the pointer after releasing it: another thread may
  // erase the record.
  WindowRecord* Find(HWND hwnd) {
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : &it->second;
  }

  // Lets DestroyWindow, a free function, clear the handle inside the object.
  static void SetHandle(Window& window, HWND hwnd) { window.hwnd_ = hwnd; }
};

namespace {

WindowTable& Table() { return WindowTable::Get(); }

// Reads one field of a window's record under the table's lock.
template <typename T, typename F>
T ReadRecord(HWND hwnd, T fallback, F read) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const WindowRecord* record = table.Find(hwnd);
  // `read` runs with the lock held, so it must not call a function that takes the lock again. The
  // value is copied out before the lock goes.
  return record ? read(*record) : fallback;
}

template <typename F>
bool WriteRecord(HWND hwnd, F write) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  WindowRecord* record = table.Find(hwnd);
  if (!record) return false;
  // The same limit holds for `write`: callers only note what changed here and send messages
  // afterwards.
  write(*record);
  return true;
}

// The bar of SB_HORZ or SB_VERT, or null.
SCROLLINFO* BarOf(WindowRecord& record, int bar) {
  return bar == SB_HORZ || bar == SB_VERT ? &record.bars[bar] : nullptr;
}

int ClampedPosition(const SCROLLINFO& bar, int position) {
  // The last position still shows a full page: a range of 0 to 99 with a page of 10 ends at 99 - 9
  // = 90. A page of 0 gives 99, and a page of 200 gives nMin, which keeps the bounds of the clamp
  // in order.
  const int last = std::max(bar.nMin, bar.nMax - std::max(static_cast<int>(bar.nPage) - 1, 0));
  return std::clamp(position, bar.nMin, last);
}

// The caller holds the table's lock. The handle also leaves its parent's child list, so that list
// does not name an erased window.
void Unlink(WindowTable& table, HWND hwnd) {
  WindowRecord* record = table.Find(hwnd);
  if (!record) return;
  if (WindowRecord* parent = table.Find(record->parent)) std::erase(parent->children, hwnd);
  table.windows.erase(hwnd);
}

}  // namespace

namespace internal {

LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* object = ReadRecord<Window*>(hwnd, nullptr, [](const WindowRecord& r) { return r.object; });
  // A live window without an object gets default processing; a handle that is no window answers 0.
  if (object == nullptr) return IsWindow(hwnd) ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
  return object->WindowProc(message, wParam, lParam);
}

std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd) {
  return ReadRecord<std::shared_ptr<ThreadQueue>>(hwnd, nullptr, [](const WindowRecord& r) { return r.queue; });
}

}  // namespace internal

Window::~Window() {
  if (hwnd_ == 0) return;
  // The overrides of a derived class are gone by now, so the destroy messages reach this class's
  // own procedure.
  if (!DestroyWindow(hwnd_)) {
    // Another thread owns the window: leave no pointer to this object behind.
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    Unlink(table, hwnd_);
  }
}

bool Window::Create(std::string_view class_name, std::string_view caption, DWORD style, const RECT& rect,
                    HWND parent, UINT control_id) {
  // An object stands for one window at a time; it can be used again once DestroyWindow has cleared
  // the handle.
  if (hwnd_ != 0) return false;
  HWND hwnd;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    WindowRecord* parent_record = nullptr;
    if (parent != 0 && (parent_record = table.Find(parent)) == nullptr) return false;
    // The top byte comes from the shared base and the low 24 bits count up by 2. With a base of
    // 0x05000000 the first window is 0x05010000 and the second 0x05010002.
    hwnd = internal::SharedHandleBase() | (table.next_handle & 0x00FFFFFF);
    table.next_handle += 2;
    WindowRecord record;
    record.object = this;
    record.queue = internal::ThreadQueue::Current();
    record.class_name = class_name;
    record.text = caption;
    record.style = style;
    record.parent = parent;
    record.control_id = control_id;
    record.rect = rect;
    record.visible = (style & WS_VISIBLE) != 0;
    record.enabled = (style & WS_DISABLED) == 0;
    table.windows.emplace(hwnd, std::move(record));
    // parent_record is still valid after the emplace, because inserting into a std::map does not
    // move its other elements.
    if (parent_record) parent_record->children.push_back(hwnd);
    // Set before WM_CREATE goes out, so the handler can already use the window's handle.
    hwnd_ = hwnd;
  }
  // An answer of -1 refuses the creation. The window then takes the normal way out, with its
  // destroy messages, and the handle is cleared.
  if (SendMessage(hwnd, WM_CREATE) == -1) {
    DestroyWindow(hwnd);
    return false;
  }
  return true;
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd_, message, wParam, lParam);
}

bool Window::PreTranslateMessage(MSG&) { return false; }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      // If the area were left in place, InvalidateRect would take the window as already waiting
      // and post no further WM_PAINT.
      BeginPaint(hwnd);
      return 0;
    case WM_SETICON:
    case WM_GETICON: {
      if (wParam != ICON_SMALL && wParam != ICON_BIG) return 0;
      LPARAM previous = 0;
      WriteRecord(hwnd, [&](WindowRecord& r) {
        // Read before the write, so WM_SETICON answers with the icon it replaces and WM_GETICON
        // with the current one.
        previous = r.icons[wParam];
        if (message == WM_SETICON) r.icons[wParam] = lParam;
      });
      return previous;
    }
    case WM_SETCURSOR:
      // The low word of lParam is the hit-test code; only the client area gets the arrow.
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) return 0;
      SetCursor(IDC_ARROW);
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      const int background = message == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW;
      // wParam is the address of the device context to prepare. With 0 only the brush is answered.
      if (wParam != 0) {
        auto* dc = reinterpret_cast<DeviceContext*>(wParam);
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc->SetBkColor(GetSysColor(background));
      }
      return BrushAnswer(GetSysColorBrush(background));
    }
    default:
      return 0;
  }
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // One look-up for a window of this thread, the common case: its procedure
  // is called at once.
  std::shared_ptr<internal::ThreadQueue> queue;
  // Kept apart from `object`, because a window of this thread may have no object and then needs
  // default processing, not the queue.
  bool here = false;
  Window* object = nullptr;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    if (const WindowRecord* record = table.Find(hwnd); record != nullptr && record->queue) {
      here = record->queue->IsCurrentThread();
      if (here) object = record->object;
      else queue = record->queue;
    }
  }
  if (here) {
    // The lock is released by now, so the procedure is free to call window functions or destroy
    // the window.
    return object != nullptr ? object->WindowProc(message, wParam, lParam)
                             : DefWindowProc(hwnd, message, wParam, lParam);
  }
  // Either the handle belongs to another program or it is no window, in which case the answer is
  // 0.
  if (!queue) {
    LRESULT result = 0;
    if (internal::IsOtherProgramWindow(hwnd)) {
      internal::SendToOtherProgram(hwnd, message, wParam, lParam, kNoDeadline, &result);
    }
    return result;
  }
  LRESULT result = 0;
  // Waits for the owning thread without a time limit; SendMessageTimeout is the bounded form.
  queue->Send(hwnd, message, wParam, lParam, kNoDeadline, &result);
  return result;
}

bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout_ms, LRESULT* result) {
  auto queue = internal::QueueOfWindow(hwnd);
  LRESULT answer = 0;
  if (!queue) {
    if (!internal::IsOtherProgramWindow(hwnd) ||
        !internal::SendToOtherProgram(hwnd, message, wParam, lParam, DeadlineAfter(timeout_ms), &answer)) {
      return false;
    }
    if (result != nullptr) *result = answer;
    return true;
  }
  // On the window's own thread the procedure is called directly, so the timeout has no effect
  // here.
  if (queue->IsCurrentThread()) {
    answer = internal::CallWindowProcedure(hwnd, message, wParam, lParam);
  } else if (!queue->Send(hwnd, message, wParam, lParam, DeadlineAfter(timeout_ms), &answer)) {
    return false;
  }
  // Written only on success; on a false return the caller's value is untouched.
  if (result != nullptr) *result = answer;
  return true;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handle 0 posts to the calling thread itself, as a message without a window.
  auto queue = hwnd == 0 ? internal::ThreadQueue::Current() : internal::QueueOfWindow(hwnd);
  if (!queue) {
    return internal::IsOtherProgramWindow(hwnd) && internal::PostToOtherProgram(hwnd, message, wParam, lParam)
               ? TRUE
               : FALSE;
  }
  return queue->Post(MSG{hwnd, message, wParam, lParam}) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd) {
  auto queue = internal::QueueOfWindow(hwnd);
  // Only the thread that created the window may destroy it; an unknown handle fails here as well.
  if (!queue || !queue->IsCurrentThread()) return FALSE;
  bool already = false;
  WriteRecord(hwnd, [&](WindowRecord& r) {
    // Test and set happen under one lock, so a WM_DESTROY handler that destroys the same window
    // again gets FALSE instead of a second round of messages.
    already = r.destroying;
    r.destroying = true;
  });
  if (already) return FALSE;

  SendMessage(hwnd, WM_DESTROY);
  // The loop runs over a copy of the child list, since each child unlinks itself from the
  // original. A parent gets WM_DESTROY before its children are destroyed and WM_NCDESTROY after
  // them.
  for (HWND child : GetChildWindows(hwnd)) DestroyWindow(child);
  queue->KillTimersOf(hwnd);
  SendMessage(hwnd, WM_NCDESTROY);

  Window* object = nullptr;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    // Looked up again, because a handler may have deleted the object. Its destructor then unlinks
    // the record, the look-up finds nothing, and the object is not touched.
    if (WindowRecord* record = table.Find(hwnd)) object = record->object;
    Unlink(table, hwnd);
  }
  if (object) {
    // Cleared first, so if PostNcDestroy deletes the object, the destructor sees handle 0 and does
    // nothing more.
    WindowTable::SetHandle(*object, 0);
    object->PostNcDestroy();
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (ReadRecord<bool>(hwnd, false, [](const WindowRecord&) { return true; })) return TRUE;
  return internal::IsOtherProgramWindow(hwnd) && internal::OtherProgramWindowExists(hwnd) ? TRUE : FALSE;
}

Window* FromHandle(HWND hwnd) {
  return ReadRecord<Window*>(hwnd, nullptr, [](const WindowRecord& r) { return r.object; });
}

UINT RegisterWindowMessage(std::string_view name) {
  static std::mutex mutex;
  static auto* by_number = new std::unordered_map<UINT, std::string>;
  const std::string upper = ToUpperAscii(name);
  // FNV-1a of the upper-cased name, so every process derives the same number.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : upper) hash = (hash ^ c) * 16777619u;
  // While windows are shared, the sandbox's number wins, so that its programs agree even on names
  // whose hashes collide.
  if (const std::optional<UINT> shared = internal::SharedMessageNumber(upper, hash)) return *shared;
  constexpr UINT kRange = 0x10000 - kFirstRegisteredMessage;
  std::lock_guard<std::mutex> guard(mutex);
  for (UINT probe = 0; probe < kRange; ++probe) {
    const UINT number = internal::RegisteredMessageCandidate(hash, probe);
    // emplace leaves an existing entry alone. The number fits if it was free or already belongs to
    // this name; otherwise the next candidate is tried. When all of them are taken the result is
    // 0.
    auto [it, inserted] = by_number->emplace(number, upper);
    if (inserted || it->second == upper) return number;
  }
  return 0;
}

HWND FindWindowEx(HWND parent, HWND after, const char* class_name, const char* caption) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  // upper_bound continues behind `after` in handle order, which works even if that window is gone
  // by now.
  auto it = after == 0 ? table.windows.begin() : table.windows.upper_bound(after);
  for (; it != table.windows.end(); ++it) {
    const WindowRecord& r = it->second;
    // A parent of 0 matches top-level windows only. A window being destroyed is skipped, though
    // its record stays until the end of DestroyWindow.
    if (r.parent != parent || r.destroying) continue;
    if (class_name && !EqualsNoCase(r.class_name, class_name)) continue;
    if (caption && !EqualsNoCase(r.text, caption)) continue;
    return it->first;
  }
  return 0;
}

HWND FindWindow(const char* class_name, const char* caption) {
  if (const HWND local = FindWindowEx(0, 0, class_name, caption); local != 0) return local;
  return internal::FindOtherProgramWindow(class_name, caption);
}

HWND GetParent(HWND hwnd) {
  return ReadRecord<HWND>(hwnd, 0, [](const WindowRecord& r) { return r.parent; });
}

HWND SetParent(HWND hwnd, HWND parent) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  WindowRecord* record = table.Find(hwnd);
  // 0 is also the answer for a window that had no parent, so it does not prove a failure.
  if (!record || (parent != 0 && !table.Find(parent))) return 0;
  const HWND old = record->parent;
  if (WindowRecord* old_parent = table.Find(old)) std::erase(old_parent->children, hwnd);
  record->parent = parent;
  if (WindowRecord* new_parent = table.Find(parent)) new_parent->children.push_back(hwnd);
  return old;
}

std::vector<HWND> GetChildWindows(HWND hwnd) {
  return ReadRecord<std::vector<HWND>>(hwnd, {}, [](const WindowRecord& r) { return r.children; });
}

HWND GetDlgItem(HWND parent, int control_id) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const WindowRecord* record = table.Find(parent);
  if (!record) return 0;
  // Searches direct children only, and the first one linked wins when ids repeat.
  for (HWND child : record->children) {
    const WindowRecord* c = table.Find(child);
    if (c && static_cast<int>(c->control_id) == control_id) return child;
  }
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  return ReadRecord<int>(hwnd, 0, [](const WindowRecord& r) { return static_cast<int>(r.control_id); });
}

std::string GetClassName(HWND hwnd) {
  return ReadRecord<std::string>(hwnd, {}, [](const WindowRecord& r) { return r.class_name; });
}

BOOL SetWindowText(HWND hwnd, std::string_view text) {
  return WriteRecord(hwnd, [&](WindowRecord& r) { r.text = text; }) ? TRUE : FALSE;
}

std::string GetWindowText(HWND hwnd) {
  return ReadRecord<std::string>(hwnd, {}, [](const WindowRecord& r) { return r.text; });
}

BOOL ShowWindow(HWND hwnd, int show_command) {
  const bool show = show_command != SW_HIDE;
  bool was_visible = false;
  if (!WriteRecord(hwnd, [&](WindowRecord& r) {
        was_visible = r.visible;
        r.visible = show;
      })) {
    return FALSE;
  }
  // Sent only when the state really changed; showing a visible window again sends nothing.
  if (was_visible != show) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const WindowRecord* record = table.Find(hwnd);
  if (!record) return FALSE;
  // A window counts as visible only if its ancestors are too. The walk ends at parent 0, which is
  // not a handle in the table.
  for (; record; record = table.Find(record->parent)) {
    if (!record->visible) return FALSE;
  }
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_enabled = true;
  if (!WriteRecord(hwnd, [&](WindowRecord& r) {
        was_enabled = r.enabled;
        r.enabled = enable != FALSE;
      })) {
    return FALSE;
  }
  if (was_enabled != (enable != FALSE)) SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_enabled ? FALSE : TRUE;  // nonzero when it was disabled, as the platform answers
}

BOOL IsWindowEnabled(HWND hwnd) {
  return ReadRecord<BOOL>(hwnd, FALSE, [](const WindowRecord& r) { return r.enabled ? TRUE : FALSE; });
}

DWORD GetWindowStyle(HWND hwnd) {
  return ReadRecord<DWORD>(hwnd, 0, [](const WindowRecord& r) {
    // The stored bits may be out of date after ShowWindow or EnableWindow, so both are rebuilt
    // from the live state.
    DWORD style = r.style & ~(WS_VISIBLE | WS_DISABLED);
    if (r.visible) style |= WS_VISIBLE;
    if (!r.enabled) style |= WS_DISABLED;
    return style;
  });
}

DWORD SetWindowStyle(HWND hwnd, DWORD style) {
  const DWORD previous = GetWindowStyle(hwnd);
  // WS_VISIBLE and WS_DISABLED are read from the window's state, never from these bits.
  WriteRecord(hwnd, [&](WindowRecord& r) { r.style = style; });
  return previous;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  if (!WriteRecord(hwnd, [&](WindowRecord& r) { r.rect = RECT{x, y, x + width, y + height}; })) return FALSE;
  // Both coordinates share one value with 16 bits each: an x of -5 travels as 0xFFFB, so the
  // receiver must read the words as signed.
  SendMessage(hwnd, WM_MOVE, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
              static_cast<LPARAM>(MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height))));
  return TRUE;
}

RECT GetWindowRectInParent(HWND hwnd) {
  return ReadRecord<RECT>(hwnd, RECT{}, [](const WindowRecord& r) { return r.rect; });
}

RECT GetWindowRect(HWND hwnd) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const WindowRecord* record = table.Find(hwnd);
  if (!record) return RECT{};
  RECT rect = record->rect;
  for (const WindowRecord* p = table.Find(record->parent); p; p = table.Find(p->parent)) {
    // Only the ancestors' left and top are added, to both edges, so the size stays: a child at
    // (10, 10) in a parent at (100, 50) ends up at (110, 60).
    rect.left += p->rect.left;
    rect.right += p->rect.left;
    rect.top += p->rect.top;
    rect.bottom += p->rect.top;
  }
  return rect;
}

RECT GetClientRect(HWND hwnd) {
  const RECT rect = GetWindowRectInParent(hwnd);
  // There is no frame to subtract: the client area is as large as the window.
  return RECT{0, 0, rect.Width(), rect.Height()};
}

bool IsOwnedByCurrentThread(HWND hwnd) {
  auto queue = internal::QueueOfWindow(hwnd);
  return queue && queue->IsCurrentThread();
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  bool was_clean = false;
  bool added = false;
  if (!WriteRecord(hwnd, [&](WindowRecord& r) {
        const RECT client{0, 0, r.rect.Width(), r.rect.Height()};
        const RECT area = rect != nullptr ? IntersectRect(*rect, client) : client;
        // An area wholly outside the client rectangle marks nothing and posts nothing, yet the
        // call still returns TRUE.
        if (IsRectEmpty(area)) return;
        was_clean = IsRectEmpty(r.update);
        added = true;
        r.update = UnionRect(r.update, area);
        r.erase = r.erase || erase != FALSE;
      })) {
    return FALSE;
  }
  // Only the first invalidation after a paint posts WM_PAINT. Later ones just enlarge the update
  // area, and the waiting message covers them all.
  if (added && was_clean) PostMessage(hwnd, WM_PAINT);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect) {
  const RECT update = ReadRecord<RECT>(hwnd, RECT{}, [](const WindowRecord& r) { return r.update; });
  if (rect != nullptr) *rect = update;
  return IsRectEmpty(update) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  // Sent directly, not posted, so the window has painted by the time this returns.
  if (GetUpdateRect(hwnd, nullptr)) SendMessage(hwnd, WM_PAINT);
  return TRUE;
}

PAINTSTRUCT BeginPaint(HWND hwnd) {
  PAINTSTRUCT paint;
  // The area is taken and cleared under one lock, so an invalidation from another thread lands
  // either in this paint or in a new WM_PAINT.
  WriteRecord(hwnd, [&](WindowRecord& r) {
    paint.rcPaint = r.update;
    paint.fErase = r.erase ? TRUE : FALSE;
    r.update = RECT{};
    r.erase = false;
  });
  return paint;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  RECT rect;
  if (!WriteRecord(hwnd, [&](WindowRecord& r) {
        if (insert_after == HWND_TOPMOST) r.ex_style |= WS_EX_TOPMOST;
        if (insert_after == HWND_NOTOPMOST) r.ex_style &= ~WS_EX_TOPMOST;
        rect = r.rect;
      })) {
    return FALSE;
  }
  // Moving comes before sizing, as the size is measured from the new corner: {10, 10, 110, 60}
  // moved to (30, 40) is {30, 40, 130, 90}, and a size of 200 by 100 then makes it {30, 40, 230,
  // 140}.
  if ((flags & SWP_NOMOVE) == 0) rect = OffsetRect(rect, x - rect.left, y - rect.top);
  if ((flags & SWP_NOSIZE) == 0) rect = {rect.left, rect.top, rect.left + width, rect.top + height};
  // With neither a move nor a size, the topmost change is all there is, and no WM_MOVE or WM_SIZE
  // goes out.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return TRUE;
  return MoveWindow(hwnd, rect.left, rect.top, rect.Width(), rect.Height());
}

DWORD GetWindowExStyle(HWND hwnd) {
  return ReadRecord<DWORD>(hwnd, 0, [](const WindowRecord& r) { return r.ex_style; });
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info) {
  int position = 0;
  WriteRecord(hwnd, [&](WindowRecord& r) {
    SCROLLINFO* kept = BarOf(r, bar);
    if (kept == nullptr) return;
    if ((info.fMask & SIF_RANGE) != 0) {
      kept->nMin = info.nMin;
      kept->nMax = info.nMax;
    }
    if ((info.fMask & SIF_PAGE) != 0) kept->nPage = info.nPage;
    if ((info.fMask & SIF_POS) != 0) kept->nPos = info.nPos;
    // Clamped after the fields are merged, even without SIF_POS, so a smaller range pulls the
    // position in: at 90 with a page of 10, a range cut to 0 to 49 gives 49 - 9 = 40.
    kept->nPos = position = ClampedPosition(*kept, kept->nPos);
  });
  return position;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  bool found = false;
  WriteRecord(hwnd, [&](WindowRecord& r) {
    if (const SCROLLINFO* kept = BarOf(r, bar)) {
      *info = *kept;
      // The stored mask is not kept up to date, so the copy is marked as having all its fields
      // filled.
      info->fMask = SIF_ALL;
      found = true;
    }
  });
  return found ? TRUE : FALSE;
}

int SetScrollPos(HWND hwnd, int bar, int position) {
  int before = 0;
  WriteRecord(hwnd, [&](WindowRecord& r) {
    if (SCROLLINFO* kept = BarOf(r, bar)) {
      before = kept->nPos;
      kept->nPos = ClampedPosition(*kept, position);
    }
  });
  // Answers the position before the call, whereas SetScrollInfo answers the new, clamped one.
  return before;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info;
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

}  // namespace winport
