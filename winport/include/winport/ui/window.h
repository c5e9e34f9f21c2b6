// Windows: a handle table of window objects and the messages between them.
//
// A Window is created on a thread and belongs to it: its window procedure runs
// only there.  SendMessage from the owner thread calls the procedure at once;
// from another thread it queues the call to the owner and waits for the result,
// handling the messages sent to its own thread meanwhile (so two threads that
// send to each other do not deadlock).  PostMessage queues the message on the
// owner thread; the owner's message loop dispatches it (message_loop.h).
//
// Handles are 32-bit values that are never reused within a process.  A
// program that shares its windows with the other programs of its sandbox
// (ShareWindowsInSandbox) has handles unique within the sandbox; the other
// programs find its top-level windows with FindWindow, and post or send to
// them (below).  The
// Window object is owned by whoever created it; a window destroyed while its
// object lives just loses its handle.  Derived classes should destroy their
// window (DestroyWindow) before their destructor finishes, because the base
// destructor can no longer reach the derived window procedure.
#ifndef WINPORT_WINDOW_H_
#define WINPORT_WINDOW_H_

#include <string>
#include <string_view>
#include <vector>

#include "winport/base/messages.h"
#include "winport/base/types.h"

namespace winport {

struct MSG;

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window on the calling thread and sends it WM_CREATE.  A
  // procedure that answers WM_CREATE with -1 refuses creation.  Returns false
  // when the window exists already or creation was refused.
  bool Create(std::string_view class_name, std::string_view caption, DWORD style, const RECT& rect,
              HWND parent = 0, UINT control_id = 0);

  HWND hwnd() const { return hwnd_; }
  HWND GetSafeHwnd() const { return hwnd_; }

  // The window procedure.  The default handles nothing and returns 0, except
  // WM_CLOSE, which destroys the window, as the platform's default does.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Called after the window is gone (after WM_NCDESTROY); the object may
  // delete itself here if it owns itself.
  virtual void PostNcDestroy() {}

  // Sees a posted message of this window or of any of its descendants
  // before it is dispatched (message_loop.h), innermost window first; true
  // takes the message, which is then not dispatched.  None by default.
  virtual bool PreTranslateMessage(MSG& msg);

 private:
  friend class WindowTable;
  HWND hwnd_ = 0;
};

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Makes this program's top-level windows visible to the other sharing
// programs of the sandbox (SandboxRoot() when called) and theirs to this one.
// Call it at start, before windows are made and messages registered.  Between
// programs, messages carry integer parameters, and WM_COPYDATA carries its
// bytes (sent only, never posted; up to 64 MB); a message to a program that
// has ended fails (SendMessage answers 0).  IsWindow, PostMessage,
// SendMessage and SendMessageTimeout reach another program's windows; the
// other window functions see this program's only.  Two sandboxes never see
// each other.  False
// when the sandbox's "messages" folder cannot be made, is not this user's or
// may be entered by others, or all 255 places of the sandbox are taken.
bool ShareWindowsInSandbox();
// Stops sharing (also done when the program ends); windows made while
// sharing keep their handles.
void StopSharingWindows();

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// SendMessage with a time-out on winport's clock for a call from another
// thread.  True with the procedure's answer in `*result` (when not null);
// false when the window does not exist, its thread has ended, or its thread
// did not take the message within `timeout_ms` — the message is then
// withdrawn, never handled, and the time-out is written to debug output.  A
// message taken in time is waited for to its end (lParam's data must live
// while the procedure reads it); a procedure still running at the time-out
// is written to debug output too, so a stuck window never hangs silently.
bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeout_ms,
                        LRESULT* result = nullptr);
// Posts to the owner thread's queue.  hwnd 0 posts a thread message to the
// calling thread.  Returns FALSE when the window does not exist.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Destroys the window and its children (WM_DESTROY parent first, WM_NCDESTROY
// children first), kills its timers and frees its handle.  Must be called on
// the owner thread.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
Window* FromHandle(HWND hwnd);

// Unique message number for a name, from 0xC000 on; names compare without
// regard to case.  The number is derived from the name, so processes that
// register the same name get the same number; while sharing windows, the
// sandbox keeps one table of names, so two names whose numbers collide get
// the same two numbers in every program.
UINT RegisterWindowMessage(std::string_view name);

// First top-level window (or, with a parent, child of `parent` after `after`)
// whose class and caption match; a null class or caption matches any.  Case is
// ignored.  FindWindow searches this program's windows first, then, while
// sharing, the top-level windows of the sandbox's other programs;
// FindWindowEx searches this program's only.
HWND FindWindow(const char* class_name, const char* caption);
HWND FindWindowEx(HWND parent, HWND after, const char* class_name, const char* caption);

HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
std::vector<HWND> GetChildWindows(HWND hwnd);  // direct children in creation order
HWND GetDlgItem(HWND parent, int control_id);
int GetDlgCtrlID(HWND hwnd);
std::string GetClassName(HWND hwnd);

BOOL SetWindowText(HWND hwnd, std::string_view text);
std::string GetWindowText(HWND hwnd);

// Sends WM_SHOWWINDOW when the visibility changes.  Returns the previous
// visibility.
BOOL ShowWindow(HWND hwnd, int show_command);
// Visible when the window and every parent are visible.
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
DWORD GetWindowStyle(HWND hwnd);
// Replaces the style bits other than WS_VISIBLE and WS_DISABLED (ShowWindow
// and EnableWindow own those); returns the previous style, 0 when the window
// does not exist.
DWORD SetWindowStyle(HWND hwnd, DWORD style);

// Geometry.  A child's rectangle is in its parent's client coordinates.
// MoveWindow sends WM_MOVE and WM_SIZE (SIZE_RESTORED, width and height).
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint = TRUE);
// Rectangle relative to the parent's client area (the screen for a top-level).
RECT GetWindowRectInParent(HWND hwnd);
// Rectangle on the screen.
RECT GetWindowRect(HWND hwnd);
// (0, 0, width, height).
RECT GetClientRect(HWND hwnd);

// The thread that owns the window.
bool IsOwnedByCurrentThread(HWND hwnd);

// Keyboard focus, one window per thread (keyboard.h sends key input there).
// SetFocus sends WM_KILLFOCUS (wParam: the window getting the focus) to the
// window losing it, then WM_SETFOCUS (wParam: the window losing it) to the
// window getting it; setting the focus window again sends nothing.  hwnd 0
// takes the focus away.  Returns the window that had the focus, or 0 when
// `hwnd` is not a window of the calling thread (nothing changes then).  A
// focus window that is destroyed leaves the thread without focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Z-order.  Only the topmost mark is kept (GetWindowExStyle shows it as
// WS_EX_TOPMOST): HWND_TOPMOST sets it, HWND_NOTOPMOST clears it, any other
// `insert_after` leaves it.  The rest moves and sizes as MoveWindow does,
// unless SWP_NOMOVE or SWP_NOSIZE keeps that part.
inline constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
inline constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int width, int height, UINT flags);
DWORD GetWindowExStyle(HWND hwnd);

// Scroll bars: each window keeps a horizontal and a vertical bar's range,
// page and position, the position held within [min, max - page + 1] (max
// for a page of 0).  Nothing is drawn; the window scrolls itself on
// WM_HSCROLL and WM_VSCROLL.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS;
struct SCROLLINFO {
  UINT fMask = SIF_ALL;  // which fields SetScrollInfo takes
  int nMin = 0;
  int nMax = 0;
  UINT nPage = 0;
  int nPos = 0;
  friend bool operator==(const SCROLLINFO&, const SCROLLINFO&) = default;
};
// Returns the position after the change (0 when the window does not exist).
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& info);
// All fields, fMask SIF_ALL; FALSE when the window does not exist.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// Returns the position before the change.
int SetScrollPos(HWND hwnd, int bar, int position);
int GetScrollPos(HWND hwnd, int bar);

// Painting.  A window collects the parts of its client area that need
// painting again (its update area, kept as one bounding rectangle) until it
// paints them; nothing is drawn on a screen, so painting means drawing
// wherever the window keeps its pixels.  The first invalidation of a window
// that had nothing to paint posts it one WM_PAINT (wParam 0), so painting
// happens later on the window's thread whichever thread invalidated; the
// default window procedure validates the window on WM_PAINT.
struct PAINTSTRUCT {
  RECT rcPaint;          // client coordinates; empty when nothing needs painting
  BOOL fErase = FALSE;   // some invalidation asked for the background to be erased
};
// Adds `rect` (client coordinates; null: the whole client area), cut to the
// client area, to the update area.  Any thread.  FALSE when the window does
// not exist.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// The update area's bounding rectangle in `*rect` (when not null); FALSE
// when there is nothing to paint.
BOOL GetUpdateRect(HWND hwnd, RECT* rect);
// Sends WM_PAINT (wParam 0) at once when there is something to paint.
BOOL UpdateWindow(HWND hwnd);
// Takes the update area for painting: the window has nothing left to paint.
// There is no surface to release, so no EndPaint follows.
PAINTSTRUCT BeginPaint(HWND hwnd);

}  // namespace winport

#endif  // WINPORT_WINDOW_H_
