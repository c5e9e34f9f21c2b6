// The screen library's exports (besides CreateScreen and DestroyScreen, whose
// forms hostshare/screen_exports.h gives): the calls the main program makes
// on a screen it hosts.  UI thread.
#ifndef TRADEPILOT_SCREEN_EXPORTS_H_
#define TRADEPILOT_SCREEN_EXPORTS_H_

#include <cstdint>

#include "winport/types.h"
#include "winport/window.h"

extern "C" {
winport::HRESULT CreateScreen(winport::Window** host, winport::Window** view, winport::Window* parent,
                              const char* text1, int value1, const char* text2, int value2);
// Destroys the host window and deletes the host; 0 (also for a null host).
int DestroyScreen(winport::Window* host);
// Refreshes the colours of the view that CreateScreen returned.
void SetColorChange(winport::Window* view);
void SetFontChange();
void SetScreenMXN();
std::int16_t SetGlobalFunc();
std::int16_t OnPrint();
// Reads a link tag; the value is not handed back.
void GetLinkTagData(int ignored, const char* section, const char* key);
}

#endif  // TRADEPILOT_SCREEN_EXPORTS_H_
