/*
 * Creates, finds, messages and destroys windows through the shared window table, and turns to the
 * installed OtherPrograms for some handles and names the table does not hold. Each record keeps
 * the queue of the thread that created the window: a send from that thread calls the procedure
 * directly, and a send from another thread goes through the queue. Parent and child links are
 * stored on both sides and change together under the table's mutex. That mutex is not recursive,
 * so messages are sent after it is released.
 */
#include "winport/ui/window.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "ui/other_programs.h"
#include "ui/window_table.h"
#include "winport/base/text.h"

namespace winport {

using internal::ReadRecord;
using internal::Table;
using internal::WindowRecord;
using internal::WriteRecord;

namespace {

// Null until SetOtherPrograms is called. This is a borrowed pointer that nothing here deletes, so
// the object must outlive the calls that use it. Functions load it once into a local, so the null
// check and the call see the same pointer.
std::atomic<internal::OtherPrograms*> other_programs{nullptr};

// The installed other programs when `hwnd` is one of their windows, else null.
internal::OtherPrograms* OtherProgramOf(HWND hwnd) {
  internal::OtherPrograms* others = other_programs.load();
  return others != nullptr && others->Owns(hwnd) ? others : nullptr;
}


// The caller must hold the table's mutex. The parent's list is updated first, since erasing the
// record also destroys the parent handle stored in it. An unknown handle is ignored.
void Unlink(WindowTable& table, HWND hwnd) {
  WindowRecord* record = table.Find(hwnd);
  if (!record) return;
  if (WindowRecord* parent = table.Find(record->parent)) std::erase(parent->children, hwnd);
  table.windows.erase(hwnd);
}

}  // namespace

namespace internal {

// The pointer is read under the lock but called after its release, so the procedure can use the
// table's functions itself. A null pointer has two causes, which IsWindow tells apart: a window
// without an object gets default handling, and an unknown handle answers 0.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* object = ReadRecord<Window*>(hwnd, nullptr, [](const WindowRecord& r) { return r.object; });
  if (object == nullptr) return IsWindow(hwnd) ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
  return object->WindowProc(message, wParam, lParam);
}

std::shared_ptr<ThreadQueue> QueueOfWindow(HWND hwnd) {
  return ReadRecord<std::shared_ptr<ThreadQueue>>(hwnd, nullptr, [](const WindowRecord& r) { return r.queue; });
}

void SetOtherPrograms(OtherPrograms* others) { other_programs = others; }

// The modulo keeps the result between kFirstRegisteredMessage and 0xFFFF. A first_choice of kRange
// - 1 gives 0xFFFF for probe 0 and goes back to kFirstRegisteredMessage for probe 1.
UINT RegisteredMessageCandidate(std::uint32_t first_choice, UINT probe) {
  constexpr UINT kRange = 0x10000 - kFirstRegisteredMessage;
  return kFirstRegisteredMessage + (first_choice + probe) % kRange;
}

}  // namespace internal

Window::~Window() {
  if (hwnd_ == 0) return;
  // DestroyWindow also answers FALSE when destruction is already under way, as when the object is
  // deleted while handling WM_DESTROY. The record is removed here in that case too.
  if (!DestroyWindow(hwnd_)) {
    // Another thread owns the window: leave no pointer to this object behind.
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    Unlink(table, hwnd_);
  }
}

bool Window::Create(std::string_view class_name, std::string_view caption, DWORD style, const RECT& rect,
                    HWND parent, UINT control_id) {
  if (hwnd_ != 0) return false;
  HWND hwnd;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    WindowRecord* parent_record = nullptr;
    if (parent != 0 && (parent_record = table.Find(parent)) == nullptr) return false;
    internal::OtherPrograms* others = other_programs.load();
    // The handle is the low 24 bits of the counter, combined with the base that the other programs
    // give. Without them the first two handles are 0x00010000 and 0x00010002.
    hwnd = (others != nullptr ? others->HandleBase() : 0) | (table.next_handle & 0x00FFFFFF);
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
    // The pointer found before the emplace is still good, because inserting into a std::map does
    // not move its other elements.
    if (parent_record) parent_record->children.push_back(hwnd);
    // Set before WM_CREATE is sent, so the procedure already has its own handle while it handles
    // that message.
    hwnd_ = hwnd;
  }
  // A result of -1 refuses the window. DestroyWindow then removes the record and sets hwnd_ back
  // to 0.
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

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // One look-up for a window of this thread, the common case: its procedure
  // is called at once.
  std::shared_ptr<internal::ThreadQueue> queue;
  bool here = false;
  Window* object = nullptr;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    // The queue's shared_ptr is copied just for a window of another thread, and keeps the queue
    // alive once the lock is gone.
    if (const WindowRecord* record = table.Find(hwnd); record != nullptr && record->queue) {
      here = record->queue->IsCurrentThread();
      if (here) object = record->object;
      else queue = record->queue;
    }
  }
  if (here) {
    return object != nullptr ? object->WindowProc(message, wParam, lParam)
                             : DefWindowProc(hwnd, message, wParam, lParam);
  }
  // No queue was found for the handle, so it may belong to another program. If it does not, the
  // answer is 0.
  if (!queue) {
    LRESULT result = 0;
    if (internal::OtherPrograms* others = OtherProgramOf(hwnd)) {
      others->Send(hwnd, message, wParam, lParam, kNoDeadline, &result);
    }
    return result;
  }
  LRESULT result = 0;
  queue->Send(hwnd, message, wParam, lParam, kNoDeadline, &result);
  return result;
}

// The timeout bounds the wait for another thread or program. A window of the calling thread is
// called directly and can take as long as it likes. On failure *result is left as it was, and
// result may be null.
bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout_ms, LRESULT* result) {
  auto queue = internal::QueueOfWindow(hwnd);
  LRESULT answer = 0;
  if (!queue) {
    internal::OtherPrograms* others = OtherProgramOf(hwnd);
    if (others == nullptr || !others->Send(hwnd, message, wParam, lParam, DeadlineAfter(timeout_ms), &answer)) {
      return false;
    }
    if (result != nullptr) *result = answer;
    return true;
  }
  if (queue->IsCurrentThread()) {
    answer = internal::CallWindowProcedure(hwnd, message, wParam, lParam);
  } else if (!queue->Send(hwnd, message, wParam, lParam, DeadlineAfter(timeout_ms), &answer)) {
    return false;
  }
  if (result != nullptr) *result = answer;
  return true;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handle 0 posts to the calling thread's own queue, as a message without a window.
  auto queue = hwnd == 0 ? internal::ThreadQueue::Current() : internal::QueueOfWindow(hwnd);
  if (!queue) {
    internal::OtherPrograms* others = OtherProgramOf(hwnd);
    return others != nullptr && others->Post(hwnd, message, wParam, lParam) ? TRUE : FALSE;
  }
  return queue->Post(MSG{hwnd, message, wParam, lParam}) ? TRUE : FALSE;
}

// Succeeds just on the thread that owns the window. WM_DESTROY is sent while the children still
// exist, then the children are destroyed, the timers stopped and WM_NCDESTROY sent. The record
// goes last, so the handle still works in the procedure during both messages.
BOOL DestroyWindow(HWND hwnd) {
  auto queue = internal::QueueOfWindow(hwnd);
  if (!queue || !queue->IsCurrentThread()) return FALSE;
  bool already = false;
  WriteRecord(hwnd, [&](WindowRecord& r) {
    // Tested and set under one lock, so a procedure that calls DestroyWindow again from WM_DESTROY
    // gets FALSE and does not start a second round.
    already = r.destroying;
    r.destroying = true;
  });
  if (already) return FALSE;

  SendMessage(hwnd, WM_DESTROY);
  // The loop runs over a copy of the list, because each destroyed child is erased from the
  // parent's own list.
  for (HWND child : GetChildWindows(hwnd)) DestroyWindow(child);
  queue->KillTimersOf(hwnd);
  SendMessage(hwnd, WM_NCDESTROY);

  Window* object = nullptr;
  {
    WindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.mutex);
    // Looked up again after the messages: if a handler deleted the Window, its destructor has
    // removed the record, and object stays null so that nothing is called on it.
    if (WindowRecord* record = table.Find(hwnd)) object = record->object;
    Unlink(table, hwnd);
  }
  if (object) {
    // The handle is cleared before PostNcDestroy, so if that call deletes the object, the
    // destructor sees 0 and returns at once.
    WindowTable::SetHandle(*object, 0);
    object->PostNcDestroy();
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (ReadRecord<bool>(hwnd, false, [](const WindowRecord&) { return true; })) return TRUE;
  internal::OtherPrograms* others = OtherProgramOf(hwnd);
  return others != nullptr && others->Exists(hwnd) ? TRUE : FALSE;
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
  // A number agreed with the other programs comes first; the map below serves when they are absent
  // or give none.
  if (internal::OtherPrograms* others = other_programs.load()) {
    if (const std::optional<UINT> shared = others->MessageNumber(upper, hash)) return *shared;
  }
  constexpr UINT kRange = 0x10000 - kFirstRegisteredMessage;
  std::lock_guard<std::mutex> guard(mutex);
  for (UINT probe = 0; probe < kRange; ++probe) {
    const UINT number = internal::RegisteredMessageCandidate(hash, probe);
    // emplace leaves an existing entry alone. A name seen before gets its number back, while a
    // different name on the same number sends the search on to the next candidate. The function
    // returns 0 if no candidate fits.
    auto [it, inserted] = by_number->emplace(number, upper);
    if (inserted || it->second == upper) return number;
  }
  return 0;
}

HWND FindWindowEx(HWND parent, HWND after, const char* class_name, const char* caption) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  // Starts at the first handle greater than `after`, which works even if that window is gone by
  // now. Passing each result back in walks through the matches in handle order. A null class_name
  // or caption matches any window.
  auto it = after == 0 ? table.windows.begin() : table.windows.upper_bound(after);
  for (; it != table.windows.end(); ++it) {
    const WindowRecord& r = it->second;
    if (r.parent != parent || r.destroying) continue;
    if (class_name && !EqualsNoCase(r.class_name, class_name)) continue;
    if (caption && !EqualsNoCase(r.text, caption)) continue;
    return it->first;
  }
  return 0;
}

HWND FindWindow(const char* class_name, const char* caption) {
  // Top-level windows of this process win; the other programs are asked when none matches.
  if (const HWND local = FindWindowEx(0, 0, class_name, caption); local != 0) return local;
  internal::OtherPrograms* others = other_programs.load();
  return others != nullptr ? others->Find(class_name, caption) : 0;
}

HWND GetParent(HWND hwnd) {
  return ReadRecord<HWND>(hwnd, 0, [](const WindowRecord& r) { return r.parent; });
}

HWND SetParent(HWND hwnd, HWND parent) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  WindowRecord* record = table.Find(hwnd);
  // Both handles are checked before any link changes, so a failed call leaves the tree as it was.
  // A result of 0 means either failure or that the window had no parent before.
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
  // Searches direct children only, in the order they were linked, so the first of two equal IDs
  // wins.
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
  // Sent on a real change only. The return value is the former state, so FALSE stands for a hidden
  // window as well as an unknown one.
  if (was_visible != show) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  WindowTable& table = Table();
  std::lock_guard<std::mutex> guard(table.mutex);
  const WindowRecord* record = table.Find(hwnd);
  if (!record) return FALSE;
  // The window and its ancestors must all be visible: a shown child of a hidden parent gives
  // FALSE.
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
    // Both bits are rebuilt from the record's flags, because ShowWindow and EnableWindow change
    // those flags without touching r.style.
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

bool IsOwnedByCurrentThread(HWND hwnd) {
  auto queue = internal::QueueOfWindow(hwnd);
  return queue && queue->IsCurrentThread();
}

}  // namespace winport
