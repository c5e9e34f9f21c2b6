// Messages and codes of painting, owner-drawn controls, the non-client area
// and the mouse buttons, for the windows that draw on a raster device
// context (winport/device_context.h).  A message that carries an HDC carries
// a DeviceContext pointer in its WPARAM.
#ifndef WINPORT_PAINT_MESSAGES_H_
#define WINPORT_PAINT_MESSAGES_H_

#include "winport/messages.h"

namespace winport {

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
