// The exports of the control's in-process server, as a COM host finds them
// by name in the library.  Callable from any thread.
#ifndef TALKWAVE_TALKWAVE_EXPORTS_H_
#define TALKWAVE_TALKWAVE_EXPORTS_H_

#include "winport/com/automation.h"
#include "winport/base/export.h"

// The class factory of TalkwaveCtrl; CLASS_E_CLASSNOTAVAILABLE for another class.
WINPORT_EXPORT winport::HRESULT DllGetClassObject(const winport::CLSID& clsid, const winport::IID& iid,
                                                  void** object);
// S_OK when no object and no server lock is alive.
WINPORT_EXPORT winport::HRESULT DllCanUnloadNow();
// Write and remove the server's registry script and its type library's keys.
WINPORT_EXPORT winport::HRESULT DllRegisterServer();
WINPORT_EXPORT winport::HRESULT DllUnregisterServer();

#endif  // TALKWAVE_TALKWAVE_EXPORTS_H_
