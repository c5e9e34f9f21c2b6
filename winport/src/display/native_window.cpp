/*
 * Turns GDK's events for one top-level window into display events for a sink, and carries out the
 * owner's requests on that window. Handle sends an event on by type to the painting, pointer, key
 * or focus code. Painting reads the owner's picture from the shared surface under its lock. Keys
 * run through the input method's filter between BeginFilter and EndFilter, so that commits and
 * preedit changes signalled meanwhile are put in order with the key. Three flags together decide
 * whether the method has the focus, and UpdateImeFocus must run after a change to one of them.
 */
#include "native_window.h"

#include <algorithm>
#include <cstring>

#include "gdk_keys.h"

namespace winport::display {
namespace {

constexpr const char* kNativeKey = "winport-native-window";

// GDK reports only the kinds of event selected here, so a new case in Handle may need its mask bit
// added too.
constexpr int kEvents = GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                        GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK |
                        GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK;

// The system's window colour, under any part of a window nothing was presented for.
constexpr double kUnpainted = 1.0;

// Cuts the shape into runs one pixel high and joins them. A row with pixels 2, 3, 4 and 7 inside
// gives a run of width 3 at x = 2 and one of width 1 at x = 7. The caller owns the returned
// region.
cairo_region_t* CairoRegionOf(const Region& shape) {
  cairo_region_t* out = cairo_region_create();
  const RECT& b = shape.bounds();
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right;) {
      if (!shape.Contains(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < b.right && shape.Contains(x, y)) ++x;
      const cairo_rectangle_int_t run{start, y, x - start, 1};
      cairo_region_union_rectangle(out, &run);
    }
  }
  return out;
}

// Right and bottom lie one past the last pixel: a 10 by 10 rectangle at (5, 5) becomes {5, 5, 15,
// 15}.
RECT RectOf(const cairo_rectangle_int_t& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

GdkPixbuf* PixbufOf(const Icon& icon) {
  const int width = icon.colour.width();
  const int height = icon.colour.height();
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < height; ++y) {
    // GDK may pad its rows, so a row's start comes from the stride, not from width * 4.
    guchar* out = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, out += 4) {
      const std::uint32_t word = icon.colour.row(y)[x];
      // A white mask pixel makes the icon transparent there; an icon without a mask is opaque
      // throughout.
      const bool clear = !icon.mask.empty() && icon.mask.GetPixel(x, y) == RGB(255, 255, 255);
      // The word holds red in bits 16 to 23, green in 8 to 15 and blue lowest, while the pixbuf
      // wants bytes in the order R, G, B, A: 0x112233 is written as 0x11, 0x22, 0x33.
      out[0] = static_cast<guchar>(word >> 16);
      out[1] = static_cast<guchar>(word >> 8);
      out[2] = static_cast<guchar>(word);
      out[3] = clear ? 0 : 255;
    }
  }
  return pixbuf;
}

// The sink is held by reference in post_, so it must outlive the window.
NativeWindow::NativeWindow(DisplayWindow key, const DisplayWindowSpec& spec, GdkWindow* owner,
                           const DisplayEventSink& post, std::shared_ptr<Surface> surface)
    : key_(key), post_(post), surface_(std::move(surface)), keys_(post) {
  GdkWindowAttr attributes{};
  attributes.title = const_cast<gchar*>(spec.title.c_str());
  attributes.event_mask = kEvents;
  attributes.x = spec.rect.left;
  attributes.y = spec.rect.top;
  // A native window needs at least one pixel each way, so an empty rectangle becomes 1 by 1; Move
  // does the same.
  attributes.width = std::max(1, static_cast<int>(spec.rect.Width()));
  attributes.height = std::max(1, static_cast<int>(spec.rect.Height()));
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  // GDK takes the position and title from the attributes only because these flags say they are
  // filled in.
  window_ = gdk_window_new(nullptr, &attributes, GDK_WA_X | GDK_WA_Y | GDK_WA_TITLE);
  g_object_set_data(G_OBJECT(window_), kNativeKey, this);
  // The place is the program's own: a window manager should keep it.
  GdkGeometry geometry{};
  gdk_window_set_geometry_hints(window_, &geometry, static_cast<GdkWindowHints>(GDK_HINT_POS | GDK_HINT_USER_POS));
  if (!spec.decorated) gdk_window_set_decorations(window_, static_cast<GdkWMDecoration>(0));
  if (owner != nullptr) gdk_window_set_transient_for(window_, owner);

  // The top-level itself is the client window: with a child as client the
  // XIM module made a native child of its own that hid the picture.
  ime_ = gtk_im_multicontext_new();
  gtk_im_context_set_client_window(ime_, window_);
  gtk_im_context_set_use_preedit(ime_, TRUE);
  g_signal_connect(ime_, "commit", G_CALLBACK(OnCommit), this);
  g_signal_connect(ime_, "preedit-changed", G_CALLBACK(OnPreeditChanged), this);
}

// Signals go first, so that ending the focus cannot call back into a half-destroyed object. The
// context lets go of the window before the window is destroyed, and the back pointer is cleared so
// that Of finds nothing on a GdkWindow someone still references.
NativeWindow::~NativeWindow() {
  g_signal_handlers_disconnect_by_data(ime_, this);
  if (ime_focused_) gtk_im_context_focus_out(ime_);
  gtk_im_context_set_client_window(ime_, nullptr);
  g_object_unref(ime_);
  g_object_set_data(G_OBJECT(window_), kNativeKey, nullptr);
  gdk_window_destroy(window_);
}

NativeWindow* NativeWindow::Of(GdkWindow* window) {
  return static_cast<NativeWindow*>(g_object_get_data(G_OBJECT(window), kNativeKey));
}

void NativeWindow::Handle(GdkEvent* event) {
  switch (event->type) {
    case GDK_EXPOSE:
      Paint(event->expose);
      break;
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_LEAVE_NOTIFY:
      Pointer(event);
      break;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      Key(&event->key);
      break;
    case GDK_FOCUS_CHANGE:
      Focus(event->focus_change.in != 0);
      break;
    case GDK_DELETE:
      post_(CloseEvent{key_});
      break;
    case GDK_CONFIGURE: {
      const GdkEventConfigure& c = event->configure;
      post_(ConfigureEvent{key_, {c.x, c.y, c.x + c.width, c.y + c.height}});
      break;
    }
    default:
      break;  // double-click presses among them: the window layer counts clicks itself
  }
}

// Draws the owner's picture over the exposed region, then fills what it does not reach and asks
// for that part with an ExposeEvent. With a picture 100 wide and an exposed area of 120 by 80, the
// strip {100, 0, 120, 80} is filled and reported.
void NativeWindow::Paint(const GdkEventExpose& expose) {
  GdkDrawingContext* drawing = gdk_window_begin_draw_frame(window_, expose.region);
  cairo_t* cr = gdk_drawing_context_get_cairo_context(drawing);
  cairo_region_t* unpainted = cairo_region_copy(expose.region);
  {
    // cairo reads the pixels in place, so the lock must last until the picture surface is
    // finished. It is released before the ExposeEvent is posted, so a sink that takes the same
    // lock does not deadlock.
    std::lock_guard lock(surface_->mutex);
    Bitmap& pixels = surface_->pixels;
    if (!pixels.empty()) {
      cairo_surface_t* picture = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(pixels.row(0)), CAIRO_FORMAT_RGB24, pixels.width(), pixels.height(),
          pixels.width() * 4);
      cairo_set_source_surface(cr, picture, 0, 0);
      // Whole pixels only: on a monitor of scale 2 each one shows doubled.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      gdk_cairo_region(cr, expose.region);
      cairo_fill(cr);
      // The context still holds the surface as its source, so destroying it here only drops one
      // reference. Finishing it first ends its use of pixels that the owner may replace once the
      // lock is gone.
      cairo_surface_finish(picture);
      cairo_surface_destroy(picture);
      const cairo_rectangle_int_t shown{0, 0, pixels.width(), pixels.height()};
      cairo_region_subtract_rectangle(unpainted, &shown);
    }
  }
  if (!cairo_region_is_empty(unpainted)) {
    cairo_set_source_rgb(cr, kUnpainted, kUnpainted, kUnpainted);
    gdk_cairo_region(cr, unpainted);
    cairo_fill(cr);
    cairo_rectangle_int_t extents;
    // This is the bounding box, so for an L-shaped remainder it also covers pixels that were
    // painted from the picture.
    cairo_region_get_extents(unpainted, &extents);
    post_(ExposeEvent{key_, RectOf(extents)});
  }
  cairo_region_destroy(unpainted);
  gdk_window_end_draw_frame(window_, drawing);
}

// Fills in what the pointer events share, then the part that depends on the type. A return inside
// the switch drops the event without posting it.
void NativeWindow::Pointer(GdkEvent* event) {
  PointerEvent pointer;
  pointer.window = key_;
  pointer.time = gdk_event_get_time(event);
  GdkModifierType state{};
  gdk_event_get_state(event, &state);
  pointer.modifiers = ModifiersOf(state);
  double x = 0, y = 0, root_x = 0, root_y = 0;
  gdk_event_get_coords(event, &x, &y);
  gdk_event_get_root_coords(event, &root_x, &root_y);
  pointer.point = {static_cast<LONG>(x), static_cast<LONG>(y)};
  pointer.screen = {static_cast<LONG>(root_x), static_cast<LONG>(root_y)};
  switch (event->type) {
    case GDK_MOTION_NOTIFY:
      pointer.kind = PointerEvent::Kind::kMove;
      break;
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      if (event->button.button < 1 || event->button.button > 3) return;
      pointer.kind = event->type == GDK_BUTTON_PRESS ? PointerEvent::Kind::kButtonDown : PointerEvent::Kind::kButtonUp;
      pointer.button = static_cast<int>(event->button.button);
      break;
    case GDK_SCROLL: {
      pointer.kind = PointerEvent::Kind::kWheel;
      const GdkEventScroll& scroll = event->scroll;
      if (scroll.direction == GDK_SCROLL_UP) {
        pointer.wheel_delta = kDisplayWheelNotch;
      } else if (scroll.direction == GDK_SCROLL_DOWN) {
        pointer.wheel_delta = -kDisplayWheelNotch;
      } else if (scroll.direction == GDK_SCROLL_SMOOTH && scroll.delta_y != 0) {
        // GDK counts scrolling down as positive and the wheel delta counts it as negative, hence
        // the sign: a delta_y of 0.5 gives minus half a notch.
        pointer.wheel_delta = static_cast<int>(-scroll.delta_y * kDisplayWheelNotch);
      } else {
        return;
      }
      break;
    }
    case GDK_LEAVE_NOTIFY:
      // The pointer went into a child window and is still inside this one.
      if (event->crossing.detail == GDK_NOTIFY_INFERIOR) return;
      pointer.kind = PointerEvent::Kind::kLeave;
      break;
    default:
      return;
  }
  post_(std::move(pointer));
}

void NativeWindow::Key(GdkEventKey* event) {
  KeyEvent key = KeyEventOf(gdk_keymap_get_for_display(gdk_window_get_display(window_)), *event);
  key.window = key_;
  if (key.down) {
    // A press whose code is already in the set had no release since, so it is a repeat. A press
    // that the method puts back also looks like one here, but EndFilter then posts the waiting key
    // with the flag it first had.
    key.repeat = !keys_down_.insert(event->hardware_keycode).second;
  } else {
    keys_down_.erase(event->hardware_keycode);
  }
  // UpdateImeFocus flushed the waiting keys when the method lost the focus, so a key posted
  // directly does not overtake them.
  if (!ime_focused_) {
    post_(std::move(key));
    return;
  }
  // From a new press on, a commit with the same text is new input, and OnCommit must not swallow
  // it.
  if (key.down) committed_on_reset_.clear();
  // Filtered here, before GTK would dispatch the key: with GTK's own
  // dispatch fcitx5's module swallowed every press.
  keys_.BeginFilter();
  const bool taken = gtk_im_context_filter_keypress(ime_, event) != FALSE;
  keys_.EndFilter(key, {event->hardware_keycode, event->time, key.down}, taken);
}

void NativeWindow::Focus(bool in) {
  has_focus_ = in;
  // Releases now go to another window; a code left in the set would turn its next press into a
  // repeat.
  if (!in) keys_down_.clear();
  // Posted before the input method is updated, so on a loss the final commit and the flushed keys
  // follow this event.
  post_(FocusEvent{key_, in});
  UpdateImeFocus();
}

void NativeWindow::UpdateImeFocus() {
  const bool focused = has_focus_ && ime_wanted_ && ime_enabled_;
  if (focused == ime_focused_) return;
  ime_focused_ = focused;
  if (focused) {
    gtk_im_context_focus_in(ime_);
  } else {
    // Emptying preedit_ first means that a method clearing its own preedit on focus-out changes
    // nothing, and OnPreeditChanged stays silent.
    CommitPreedit();
    gtk_im_context_focus_out(ime_);
    keys_.Flush();
  }
}

void NativeWindow::CommitPreedit() {
  if (preedit_.empty()) return;
  // Input methods differ: fcitx5's Hangul drops what it composed on a reset.
  // So the syllable is committed here, and a method that commits it too
  // before the next key is not heard twice.
  committed_on_reset_ = preedit_;
  keys_.Answer(ImeCommitEvent{key_, preedit_});
  preedit_.clear();
  preedit_cursor_ = 0;
  keys_.Answer(ImePreeditEvent{key_, "", 0});
}

void NativeWindow::OnCommit(GtkIMContext*, const char* text, gpointer self) {
  auto* window = static_cast<NativeWindow*>(self);
  // Drops the method's echo of a commit CommitPreedit has already posted, and only once: after
  // "ab" was committed there, the method's first "ab" is swallowed and a second goes through.
  if (!window->committed_on_reset_.empty() && window->committed_on_reset_ == text) {
    window->committed_on_reset_.clear();
    return;
  }
  window->keys_.Answer(ImeCommitEvent{window->key_, text});
}

void NativeWindow::OnPreeditChanged(GtkIMContext* context, gpointer self) {
  auto* window = static_cast<NativeWindow*>(self);
  gchar* text = nullptr;
  gint cursor = 0;
  gtk_im_context_get_preedit_string(context, &text, nullptr, &cursor);
  std::string preedit = text != nullptr ? text : "";
  g_free(text);
  // Methods may signal without a change; only a new text or cursor is passed on. The stored copy
  // is also what CommitPreedit commits.
  if (preedit == window->preedit_ && cursor == window->preedit_cursor_) return;
  window->preedit_ = preedit;
  window->preedit_cursor_ = cursor;
  window->keys_.Answer(ImePreeditEvent{window->key_, std::move(preedit), cursor});
}

void NativeWindow::Show(bool visible) {
  if (visible) {
    gdk_window_show(window_);
  } else {
    gdk_window_hide(window_);
  }
}

void NativeWindow::Move(const RECT& rect) {
  gdk_window_move_resize(window_, rect.left, rect.top, std::max(1, static_cast<int>(rect.Width())),
                         std::max(1, static_cast<int>(rect.Height())));
}

void NativeWindow::SetTitle(const std::string& title) { gdk_window_set_title(window_, title.c_str()); }

void NativeWindow::SetIcons(const std::vector<Icon>& icons) {
  GList* list = nullptr;
  for (const Icon& icon : icons) {
    if (!icon.empty()) list = g_list_append(list, PixbufOf(icon));
  }
  gdk_window_set_icon_list(window_, list);
  // PixbufOf gave the list one reference to each pixbuf, which is released here once GDK has been
  // handed the icons.
  g_list_free_full(list, g_object_unref);
}

void NativeWindow::SetShape(const std::optional<Region>& shape) {
  // No shape gives a null region, which makes the window a full rectangle again. A shape without
  // pixels gives an empty region instead, which hides the window and lets clicks through.
  cairo_region_t* region = shape ? CairoRegionOf(*shape) : nullptr;
  gdk_window_shape_combine_region(window_, region, 0, 0);
  gdk_window_input_shape_combine_region(window_, region, 0, 0);
  if (region != nullptr) cairo_region_destroy(region);
  // GDK hands a top-level's shape to the server in its next paint.
  gdk_window_invalidate_rect(window_, nullptr, FALSE);
}

void NativeWindow::SetTopmost(bool topmost) { gdk_window_set_keep_above(window_, topmost); }

void NativeWindow::SetModal(bool modal) { gdk_window_set_modal_hint(window_, modal); }

// The window manager does the moving from here on; the new positions come back as configure
// events.
void NativeWindow::BeginMoveDrag(int button, POINT screen, std::uint32_t time) {
  gdk_window_begin_move_drag(window_, button, screen.x, screen.y, time);
}

void NativeWindow::Activate() {
  gdk_window_raise(window_);
  gdk_window_focus(window_, GDK_CURRENT_TIME);
}

// Only marks the areas as stale. The drawing happens later, when GDK sends the expose event that
// reaches Paint.
void NativeWindow::Invalidate(std::span<const RECT> rects) {
  for (const RECT& r : rects) {
    const GdkRectangle area{r.left, r.top, r.Width(), r.Height()};
    gdk_window_invalidate_rect(window_, &area, FALSE);
  }
}

void NativeWindow::SetCursor(GdkCursor* cursor) { gdk_window_set_cursor(window_, cursor); }

void NativeWindow::SetImeFocus(bool focused) {
  ime_wanted_ = focused;
  UpdateImeFocus();
}

void NativeWindow::EnableIme(bool enabled) {
  // The reset has to come while the method still has the focus. It leaves preedit_ empty, so the
  // CommitPreedit within UpdateImeFocus does not commit the text again.
  if (!enabled && ime_focused_) ResetIme();
  ime_enabled_ = enabled;
  UpdateImeFocus();
}

void NativeWindow::SetImeCaret(const RECT& caret) {
  // In coordinates of the top-level, since that is the context's client window.
  const GdkRectangle area{caret.left, caret.top, caret.Width(), caret.Height()};
  gtk_im_context_set_cursor_location(ime_, &area);
}

void NativeWindow::ResetIme() {
  // Must precede the reset: the method may drop its text or commit it during that call, and
  // OnCommit can only recognise the echo if committed_on_reset_ is already set.
  CommitPreedit();
  gtk_im_context_reset(ime_);
}

}  // namespace winport::display
