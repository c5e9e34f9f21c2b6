// The display driver: what puts winport's top-level windows on a real
// desktop and reports the person's input back.
//
// winport draws every window itself into a back buffer per top-level; the
// driver only owns native windows, shows the pixels it is given and reports
// input.  The window layer *tells* the driver about changes (create, move,
// title, present ...) and the driver *posts* display events back through the
// sink it was made with.  No driver means headless: windows stay models.
//
// Threads.  Every call may come from any thread and returns without waiting
// for the desktop; calls are carried out in the order they were made.  Only
// ClipboardText waits, for the clipboard's owner, and never longer than its
// time-out.  The sink runs on the driver's own display thread: it must only
// queue the event for the window's owner thread and return, never run a
// window procedure nor wait for an owner thread.
//
// Windows are named by the caller's own key (the top-level's HWND), so a call
// needs no answer.  Coordinates are in logical pixels: the screen's for a
// window's place, the window's client area (its back buffer) for points
// within it.  On a monitor of scale 2 the driver shows every pixel doubled.
// Text is UTF-8 both ways; callers convert from and to CP949.
#ifndef WINPORT_UI_DISPLAY_DRIVER_H_
#define WINPORT_UI_DISPLAY_DRIVER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "winport/gfx/bitmap.h"
#include "winport/gfx/icon.h"
#include "winport/gfx/region.h"
#include "winport/base/types.h"

namespace winport {

using DisplayWindow = HWND;

// Keyboard and button state carried by input events, as bits.
constexpr unsigned kDisplayShift = 0x01;
constexpr unsigned kDisplayControl = 0x02;
constexpr unsigned kDisplayAlt = 0x04;
constexpr unsigned kDisplayCapsLock = 0x08;  // the toggle is on
constexpr unsigned kDisplayNumLock = 0x10;   // the toggle is on
constexpr unsigned kDisplayLeftButton = 0x20;
constexpr unsigned kDisplayMiddleButton = 0x40;
constexpr unsigned kDisplayRightButton = 0x80;

// One notch of a mouse wheel, as the platform counts it.
constexpr int kDisplayWheelNotch = 120;

struct PointerEvent {
  enum class Kind { kMove, kButtonDown, kButtonUp, kWheel, kLeave };
  DisplayWindow window = 0;
  Kind kind = Kind::kMove;
  int button = 0;           // 1 left, 2 middle, 3 right; 0 for other kinds
  POINT point;              // in the window's client area
  POINT screen;
  int wheel_delta = 0;      // kWheel: + away from the person, a notch is kDisplayWheelNotch
  unsigned modifiers = 0;   // kDisplay* bits as they were before this event
  std::uint32_t time = 0;   // the desktop's clock, milliseconds
};

struct KeyEvent {
  DisplayWindow window = 0;
  bool down = true;
  bool repeat = false;      // a held key's repeated press
  int vk = 0;               // VK_* (winport/ui/key_codes.h) of the physical key
  int scan_code = 0;
  char32_t character = 0;   // what the key types with the modifiers it had; 0: nothing
  unsigned modifiers = 0;   // kDisplay* bits as they were before this key
  std::uint32_t time = 0;
  // The input method took the key: the window sees VK_PROCESSKEY, and what
  // the key makes comes as ImePreeditEvent / ImeCommitEvent after it.
  bool taken_by_ime = false;
};

// The composition in progress; empty text: the composition ended.
struct ImePreeditEvent {
  DisplayWindow window = 0;
  std::string text;
  int cursor = 0;  // in characters from the start of text
};

// Finished text from the input method.
struct ImeCommitEvent {
  DisplayWindow window = 0;
  std::string text;
};

// The person (through the window manager) asks the window to close.
struct CloseEvent {
  DisplayWindow window = 0;
};

// Part of the window has no picture in the driver (nothing presented there
// yet, or the window grew): the owner should paint and present it.
struct ExposeEvent {
  DisplayWindow window = 0;
  RECT rect;
};

struct FocusEvent {
  DisplayWindow window = 0;
  bool focused = false;
};

// The window's place on the screen changed (or was first known), whoever moved it.
struct ConfigureEvent {
  DisplayWindow window = 0;
  RECT rect;
};

// The keyboard's lock toggles, as the desktop has them: when the driver
// starts, when a window gains focus and when they change.
struct KeyLocksEvent {
  bool caps_lock = false;
  bool num_lock = false;
};

using DisplayEvent = std::variant<PointerEvent, KeyEvent, ImePreeditEvent, ImeCommitEvent, CloseEvent, ExposeEvent,
                                  FocusEvent, ConfigureEvent, KeyLocksEvent>;
using DisplayEventSink = std::function<void(DisplayEvent&&)>;

struct DisplayMonitor {
  RECT area;
  RECT work;      // the area without panels and task bars
  int scale = 1;  // device pixels per logical pixel
  friend bool operator==(const DisplayMonitor&, const DisplayMonitor&) = default;
};

struct DisplayWindowSpec {
  RECT rect;                // client area on the screen
  std::string title;
  DisplayWindow owner = 0;  // stays above its owner (a dialog, a popup)
  bool decorated = true;    // false: no frame nor caption (skinned popups)
};

enum class DisplayCursor { kArrow, kIBeam, kHand, kWait, kCross, kSizeWE, kSizeNS, kSizeNWSE, kSizeNESW, kSizeAll, kNo };

class DisplayDriver {
 public:
  virtual ~DisplayDriver() = default;

  // A native window, hidden until Show.  A key already in use is refused.
  virtual void Create(DisplayWindow window, const DisplayWindowSpec& spec) = 0;
  virtual void Destroy(DisplayWindow window) = 0;
  virtual void Show(DisplayWindow window, bool visible) = 0;
  virtual void Move(DisplayWindow window, const RECT& rect) = 0;
  virtual void SetTitle(DisplayWindow window, const std::string& title) = 0;
  virtual void SetIcons(DisplayWindow window, const std::vector<Icon>& icons) = 0;
  // The pixels of the client area that belong to the window; nothing: all.
  virtual void SetShape(DisplayWindow window, const std::optional<Region>& shape) = 0;
  virtual void SetTopmost(DisplayWindow window, bool topmost) = 0;
  // Modal for its owner: the window manager keeps the owner behind it.
  virtual void SetModal(DisplayWindow window, bool modal) = 0;
  // The window follows the pointer while `button` stays down (a caption
  // drag); `screen` and `time` are those of the button's press.
  virtual void BeginMoveDrag(DisplayWindow window, int button, POINT screen, std::uint32_t time) = 0;
  // Raises the window and gives it the keyboard.
  virtual void Activate(DisplayWindow window) = 0;

  // Shows `bitmap` (the window's whole client area) where `damage` says it
  // changed; the driver copies those pixels before returning.  A bitmap of
  // another size than the last replaces the whole picture.
  virtual void Present(DisplayWindow window, const Bitmap& bitmap, std::span<const RECT> damage) = 0;

  virtual void SetCursor(DisplayWindow window, DisplayCursor cursor) = 0;
  virtual void SetCursorImage(DisplayWindow window, const Icon& image, POINT hotspot) = 0;
  // Every pointer event goes to `window` until ReleasePointer (mouse capture).
  virtual void GrabPointer(DisplayWindow window) = 0;
  virtual void ReleasePointer() = 0;

  // The window whose input method gets the keys (the focused edit's top-level).
  virtual void SetImeFocus(DisplayWindow window, bool focused) = 0;
  // Off: keys go past the input method (password edits, an IME turned off).
  virtual void EnableIme(DisplayWindow window, bool enabled) = 0;
  // Where the caret is, in client coordinates: the candidate window opens beside it.
  virtual void SetImeCaret(DisplayWindow window, const RECT& caret) = 0;
  // Ends the composition in progress as it stands: what is composed comes as
  // an ImeCommitEvent (as it does when the window loses the keyboard), and
  // the input method starts afresh.
  virtual void ResetIme(DisplayWindow window) = 0;

  virtual void SetClipboardText(const std::string& text) = 0;
  // Nothing when the clipboard holds no text or its owner did not answer within `timeout`.
  virtual std::optional<std::string> ClipboardText(std::chrono::milliseconds timeout) = 0;

  // The monitors as last reported; the first is the primary.
  virtual std::vector<DisplayMonitor> Monitors() = 0;
  virtual void Beep() = 0;
};

// The driver the program runs with, from WINPORT_DISPLAY: "none" headless,
// "gtk" the GTK driver, "auto" (or unset) the GTK driver when DISPLAY is set
// and the driver starts.  Null means headless; when gtk or auto wanted a
// display and none could be had, one line on standard error says why.
std::unique_ptr<DisplayDriver> LoadDisplayDriver(DisplayEventSink sink);

// What a driver library exports: makes the driver, or null (with the reason
// in *error) when it cannot reach a display.  One driver at a time.
using DisplayDriverFactory = DisplayDriver* (*)(DisplayEventSink* sink, std::string* error);
inline constexpr const char* kDisplayDriverFactory = "winport_make_display_driver";
inline constexpr const char* kGtkDisplayLibrary = "libwinport_display_gtk.so";

}  // namespace winport

#endif  // WINPORT_UI_DISPLAY_DRIVER_H_
