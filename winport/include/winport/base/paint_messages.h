// Messages and codes of painting, owner-drawn controls, the non-client area
// and the mouse buttons, for the windows that draw on a raster device
// context (winport/gfx/device_context.h).  A message that carries an HDC carries
// a DeviceContext pointer in its WPARAM.
#ifndef WINPORT_PAINT_MESSAGES_H_
#define WINPORT_PAINT_MESSAGES_H_

#include "winport/base/messages.h"

namespace winport {

struct Brush;

constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;

// A window's icons: WM_SETICON (ICON_BIG or ICON_SMALL in WPARAM, a pointer
// to the Icon in LPARAM, 0 to remove it) answers the icon it replaces, and
// WM_GETICON the icon set; the default procedure keeps them.  The icon must
// outlive the window or its replacement.  WM_QUERYDRAGICON asks a minimised
// window for the icon shown while it is dragged (0: the default).
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// A control about to paint asks its parent for its colours: the message
// carries the control's DeviceContext in WPARAM and the control's handle in
// LPARAM; the parent sets the context's text and background colours and
// answers with the brush that fills the control's background
// (BrushAnswer), which must outlive the painting.  The default procedure
// answers the system's colours: window text on the button face for
// statics, on the window colour for edits.
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline LRESULT BrushAnswer(const Brush* brush) { return reinterpret_cast<LRESULT>(brush); }
inline const Brush* AnsweredBrush(LRESULT answer) { return reinterpret_cast<const Brush*>(answer); }

// The title bar (a border and a dialog frame) of a top-level window.
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;

// Hit-test results.
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;

// WM_PRINT and WM_PRINTCLIENT flags.
constexpr LPARAM PRF_NONCLIENT = 0x0002;
constexpr LPARAM PRF_CLIENT = 0x0004;
constexpr LPARAM PRF_ERASEBKGND = 0x0008;

// Owner-drawn item states.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

// Mouse positions travel in LPARAM as two signed 16-bit halves.
constexpr LPARAM MAKELPARAM_POINT(int x, int y) {
  return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}
constexpr POINT PointOfLParam(LPARAM lParam) {
  return {static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
          static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

}  // namespace winport

#endif  // WINPORT_PAINT_MESSAGES_H_
