/*
 * Moves, sizes and centres windows and keeps their scroll bar values, all in the window's record
 * in the table. Rectangles are stored relative to the parent, and absolute positions are summed up
 * the parent chain on demand. Position changes end in MoveWindow, which stores the new rectangle
 * first and sends WM_MOVE and WM_SIZE after the table's lock is released.
 */
#include "winport/ui/window.h"

#include <algorithm>

#include "ui/window_table.h"
#include "winport/base/rect.h"
#include "winport/gfx/sysparams.h"

namespace winport {

using internal::ReadRecord;
using internal::Table;
using internal::WindowRecord;
using internal::WriteRecord;

namespace {

// The bar of SB_HORZ or SB_VERT, or null.
SCROLLINFO* BarOf(WindowRecord& record, int bar) {
  return bar == SB_HORZ || bar == SB_VERT ? &record.bars[bar] : nullptr;
}

// The last position is the one whose page ends at nMax: with a range of 0 to 99 and a page of 10
// it is 99 - 9 = 90. A page of 0 counts like 1, and a page larger than the range leaves nMin as
// the one position.
int ClampedPosition(const SCROLLINFO& bar, int position) {
  const int last = std::max(bar.nMin, bar.nMax - std::max(static_cast<int>(bar.nPage) - 1, 0));
  return std::clamp(position, bar.nMin, last);
}

}  // namespace

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  if (!WriteRecord(hwnd, [&](WindowRecord& r) { r.rect = RECT{x, y, x + width, y + height}; })) return FALSE;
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
  // Adds each ancestor's left and top: a child at 10 in a parent at 100 gives 110. The walk ends
  // at the first parent handle without a record, and one lock covers it so the chain cannot change
  // midway.
  for (const WindowRecord* p = table.Find(record->parent); p; p = table.Find(p->parent)) {
    rect.left += p->rect.left;
    rect.right += p->rect.left;
    rect.top += p->rect.top;
    rect.bottom += p->rect.top;
  }
  return rect;
}

// The client area has the full size of the window: no border or caption is taken off.
RECT GetClientRect(HWND hwnd) {
  const RECT rect = GetWindowRectInParent(hwnd);
  return RECT{0, 0, rect.Width(), rect.Height()};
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
  // The move keeps the old size, and the sizing step then measures from the new corner, so the
  // order matters.
  if ((flags & SWP_NOMOVE) == 0) rect = OffsetRect(rect, x - rect.left, y - rect.top);
  if ((flags & SWP_NOSIZE) == 0) rect = {rect.left, rect.top, rect.left + width, rect.top + height};
  // With both flags set no message is sent, but a change of WS_EX_TOPMOST has already been stored.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE)) return TRUE;
  return MoveWindow(hwnd, rect.left, rect.top, rect.Width(), rect.Height());
}

BOOL CenterWindow(HWND hwnd, HWND owner) {
  if (!IsWindow(hwnd)) return FALSE;
  const RECT at = GetWindowRect(hwnd);
  const RECT work = WorkAreaNearest({at.left + at.Width() / 2, at.top + at.Height() / 2});
  const RECT over = IsWindow(owner) && IsWindowVisible(owner) ? GetWindowRect(owner) : work;
  // For an area from 100 to 500 and a window 200 wide, left is 100 + (400 - 200) / 2 = 200.
  int left = over.left + (over.Width() - at.Width()) / 2;
  int top = over.top + (over.Height() - at.Height()) / 2;
  // Inside the work area: the right and bottom edges first, so a window
  // larger than the area keeps its top-left corner in view.
  left = std::max(std::min(left, work.right - at.Width()), work.left);
  top = std::max(std::min(top, work.bottom - at.Height()), work.top);
  return SetWindowPos(hwnd, 0, left, top, 0, 0, SWP_NOSIZE);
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
    // Clamped even if only the range or page changed: at position 90 of 0 to 99, raising the page
    // from 10 to 20 pulls the position back to 80.
    kept->nPos = position = ClampedPosition(*kept, kept->nPos);
  });
  return position;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  bool found = false;
  WriteRecord(hwnd, [&](WindowRecord& r) {
    if (const SCROLLINFO* kept = BarOf(r, bar)) {
      *info = *kept;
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
      // The answer is the position before the call, whereas SetScrollInfo returns the new, clamped
      // one.
      before = kept->nPos;
      kept->nPos = ClampedPosition(*kept, position);
    }
  });
  return before;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info;
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}


}  // namespace winport
