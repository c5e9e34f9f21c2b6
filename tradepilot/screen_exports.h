// The screen library's exports: CreateScreen and DestroyScreen, in the forms
// terminal/hostshare/screen_exports.h gives, and the other calls the main
// program makes on a screen it hosts.  No exception leaves them: each answers
// its failure value instead.  UI thread.
#ifndef TRADEPILOT_SCREEN_EXPORTS_H_
#define TRADEPILOT_SCREEN_EXPORTS_H_

#include <cstdint>

#include "winport/base/export.h"
#include "winport/base/types.h"
#include "winport/ui/window.h"

// E_FAIL when the host window cannot be made.
WINPORT_EXPORT winport::HRESULT CreateScreen(winport::Window** host, winport::Window** view, winport::Window* parent,
                                             const char* text1, int value1, const char* text2, int value2);
// Destroys the host window and deletes the host; 0 (also for a null host).
WINPORT_EXPORT int DestroyScreen(winport::Window* host);
// Refreshes the colours of the view that CreateScreen returned.
WINPORT_EXPORT void SetColorChange(winport::Window* view);
WINPORT_EXPORT void SetFontChange();
WINPORT_EXPORT void SetScreenMXN();
WINPORT_EXPORT std::int16_t SetGlobalFunc();
WINPORT_EXPORT std::int16_t OnPrint();
// Reads a link tag; the value is not handed back.
WINPORT_EXPORT void GetLinkTagData(int ignored, const char* section, const char* key);

#endif  // TRADEPILOT_SCREEN_EXPORTS_H_
