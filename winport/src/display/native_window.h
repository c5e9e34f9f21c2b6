// One native window of the GTK driver: a top-level GdkWindow showing the
// picture its owner presented, with its own input-method context, turning
// GDK's events for it into display events.  Display thread only.
#ifndef WINPORT_SRC_DISPLAY_NATIVE_WINDOW_H_
#define WINPORT_SRC_DISPLAY_NATIVE_WINDOW_H_

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ime_key_order.h"
#include "winport/ui/display_driver.h"

// After winport's headers: GLib's TRUE and FALSE are macros.
#include <gtk/gtk.h>

namespace winport::display {

// The picture an owner presented: the owner writes it, the display thread
// paints from it, each for the short time its lock is held.
struct Surface {
  std::mutex mutex;
  Bitmap pixels;
};

// The icon with its mask as transparency (a new reference).
GdkPixbuf* PixbufOf(const Icon& icon);

class NativeWindow {
 public:
  NativeWindow(DisplayWindow key, const DisplayWindowSpec& spec, GdkWindow* owner, const DisplayEventSink& post,
               std::shared_ptr<Surface> surface);
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // The native window of a GdkWindow, or null for one that is not ours.
  static NativeWindow* Of(GdkWindow* window);
  GdkWindow* gdk() const { return window_; }

  void Handle(GdkEvent* event);

  void Show(bool visible);
  void Move(const RECT& rect);
  void SetTitle(const std::string& title);
  void SetIcons(const std::vector<Icon>& icons);
  void SetShape(const std::optional<Region>& shape);
  void SetTopmost(bool topmost);
  void SetModal(bool modal);
  void BeginMoveDrag(int button, POINT screen, std::uint32_t time);
  void Activate();
  void Invalidate(std::span<const RECT> rects);
  void SetCursor(GdkCursor* cursor);

  void SetImeFocus(bool focused);
  void EnableIme(bool enabled);
  void SetImeCaret(const RECT& caret);
  void ResetIme();

 private:
  void Paint(const GdkEventExpose& expose);
  void Pointer(GdkEvent* event);
  void Key(GdkEventKey* event);
  void Focus(bool in);
  // The input method has the keyboard while the window has it and its owner wants the method.
  void UpdateImeFocus();
  // Ends the composition as it stands: what is composed is committed.
  void CommitPreedit();
  static void OnCommit(GtkIMContext* context, const char* text, gpointer self);
  static void OnPreeditChanged(GtkIMContext* context, gpointer self);

  const DisplayWindow key_;
  const DisplayEventSink& post_;
  std::shared_ptr<Surface> surface_;
  GdkWindow* window_ = nullptr;
  GtkIMContext* ime_ = nullptr;
  ImeKeyOrder keys_;
  std::set<guint16> keys_down_;  // hardware key codes, to tell repeats
  bool has_focus_ = false;
  bool ime_wanted_ = true;
  bool ime_enabled_ = true;
  bool ime_focused_ = false;
  std::string preedit_;
  int preedit_cursor_ = 0;
  std::string committed_on_reset_;
};

}  // namespace winport::display

#endif  // WINPORT_SRC_DISPLAY_NATIVE_WINDOW_H_
