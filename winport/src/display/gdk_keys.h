// GDK's keys and modifier bits as the window layer counts them.
#ifndef WINPORT_SRC_DISPLAY_GDK_KEYS_H_
#define WINPORT_SRC_DISPLAY_GDK_KEYS_H_

// winport's headers before GLib's, whose TRUE and FALSE are macros.
#include "winport/ui/display_driver.h"

#include <gdk/gdk.h>

namespace winport::display {

// kDisplay* bits of a GDK modifier state.
unsigned ModifiersOf(guint state);

// The key event as the window layer takes it: the virtual key of the
// physical key (a US layout's, whatever the shift state), its scan code, and
// the character it types.  `repeat` is not filled in.
KeyEvent KeyEventOf(GdkKeymap* keymap, const GdkEventKey& event);

}  // namespace winport::display

#endif  // WINPORT_SRC_DISPLAY_GDK_KEYS_H_
