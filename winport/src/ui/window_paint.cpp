/*
 * Tracks the part of a window that needs painting as one rectangle in its record. InvalidateRect
 * grows it, UpdateWindow sends WM_PAINT at once if it is not empty, and BeginPaint hands it out
 * and clears it.
 */
#include "winport/ui/window.h"

#include "ui/window_table.h"
#include "winport/base/rect.h"

namespace winport {

using internal::ReadRecord;
using internal::WindowRecord;
using internal::WriteRecord;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  bool was_clean = false;
  bool added = false;
  if (!WriteRecord(hwnd, [&](WindowRecord& r) {
        const RECT client{0, 0, r.rect.Width(), r.rect.Height()};
        const RECT area = rect != nullptr ? IntersectRect(*rect, client) : client;
        if (IsRectEmpty(area)) return;
        was_clean = IsRectEmpty(r.update);
        added = true;
        r.update = UnionRect(r.update, area);
        r.erase = r.erase || erase != FALSE;
      })) {
    return FALSE;
  }
  // Only the step from empty to non-empty posts WM_PAINT, so several invalidations share one
  // message. The post waits until WriteRecord has returned, because PostMessage locks the table's
  // mutex again.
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
  if (GetUpdateRect(hwnd, nullptr)) SendMessage(hwnd, WM_PAINT);
  return TRUE;
}

PAINTSTRUCT BeginPaint(HWND hwnd) {
  PAINTSTRUCT paint;
  WriteRecord(hwnd, [&](WindowRecord& r) {
    paint.rcPaint = r.update;
    paint.fErase = r.erase ? TRUE : FALSE;
    r.update = RECT{};
    r.erase = false;
  });
  return paint;
}

}  // namespace winport
