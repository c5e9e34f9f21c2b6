// Icons: a colour picture and a mask (white where the icon is transparent),
// the system's stock icons, and drawing an icon onto a device context.
#ifndef WINPORT_ICON_H_
#define WINPORT_ICON_H_

#include "winport/gfx/bitmap.h"
#include "winport/gfx/device_context.h"

namespace winport {

struct Icon {
  Bitmap colour;
  Bitmap mask;  // white: transparent; black: the colour picture shows
  bool empty() const { return colour.empty(); }
};

constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;

// A stock icon drawn at cx × cy; empty for an unknown id or size.
Icon LoadSystemIcon(int id, int cx, int cy);
// Draws the icon's visible pixels with its top-left at (x, y).
void DrawIcon(DeviceContext& dc, int x, int y, const Icon& icon);

}  // namespace winport

#endif  // WINPORT_ICON_H_
