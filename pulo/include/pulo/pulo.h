// Pulo, the real-time feed client: what the terminal sees of it.
//
// The terminal loads the library, optionally names the folder of its
// configuration (SetPuloIniCfgPath), creates the feed (UDPCreate or
// UDPCreate2), hands over its communication window (PuloSetSocketHandle, which
// returns the hidden window that takes the real-time records), lets its
// screen components subscribe and cancel codes (PuloAdvise, PuloUnadvise) and
// finally destroys the feed (UDPDestroy).  Strings are zero-terminated CP949
// texts; a null string counts as empty.  Every export is meant for the thread
// that created the feed, which also runs the hidden window; calls before the
// feed is created or after it is destroyed do nothing and return their usual
// value.
//
// The messages below are the ones exchanged with the communication window and
// with the subscribed component windows; their numbers are fixed.
#ifndef PULO_PULO_H_
#define PULO_PULO_H_

#include <cstdint>

#include "winport/base/export.h"
#include "winport/base/types.h"

WINPORT_EXPORT int PuloInit(int value);
WINPORT_EXPORT int PuloTerm(int first, int second);
WINPORT_EXPORT int PuloConnect(int first, int second, int third);
WINPORT_EXPORT int PuloClose(int first, int second, int third);
WINPORT_EXPORT int PuloAdvise(int reserved, winport::HWND component, int id, const char* packet,
                              const char* field, const char* code_list);
WINPORT_EXPORT int PuloUnadvise(int reserved, winport::HWND component, int id, const char* packet,
                                const char* field, const char* code_list);
WINPORT_EXPORT int PuloRequest(void* object, int first, int second, int third, int fourth, int fifth);
WINPORT_EXPORT void PuloPropertySet();
WINPORT_EXPORT void PuloTraceOn();
WINPORT_EXPORT void PuloTraceOff();
WINPORT_EXPORT winport::HWND PuloSetSocketHandle(winport::HWND communication_window);
WINPORT_EXPORT void PuloSendCode();
WINPORT_EXPORT std::uint8_t PuloSetFlag(std::uint8_t flag);
WINPORT_EXPORT void UDPCreate();
WINPORT_EXPORT void UDPDestroy();
WINPORT_EXPORT void UDPCreate2(const char* host, const char* port);
WINPORT_EXPORT void SetPuloIniCfgPath(const char* directory);

namespace pulo {

// To the hidden window: a real-time record, wParam its bytes, lParam its length.
constexpr winport::UINT UM_RT_DATA = 10204;
// To the hidden window from a notification-area icon; lParam the mouse message.
constexpr winport::UINT UM_RT_TRAY = 1124;
// To the hidden window: wParam a length, lParam bytes to hand to its descendants.
constexpr winport::UINT UM_RT_BROADCAST = 1324;
// From the hidden window to its descendants: wParam the length, lParam the bytes.
constexpr winport::UINT UM_RT_CHILD_DATA = 1224;
// To the communication window: wParam the request text's length, lParam the text.
constexpr winport::UINT UM_RT_REQUEST = 1148;
// To a component window after a record's blocks: wParam the packet name, lParam the code.
constexpr winport::UINT UM_RT_DELIVERED = 1226;
// The timer the communication window arms on the hidden window for a full refresh.
constexpr winport::UINT RT_REFRESH_TIMER = 1000;
// dwData of the WM_COPYDATA that carries a delivery block.
constexpr std::uintptr_t RT_COPYDATA_ID = 1000;
// The hidden window's menu command that opens the settings dialog.
constexpr winport::UINT ID_PULO_SETTINGS = 32771;

}  // namespace pulo

#endif  // PULO_PULO_H_
