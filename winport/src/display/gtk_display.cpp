// The GTK display driver: GTK 3 on a display thread of its own, running
// GLib's main loop; owners' calls become commands queued to that thread, and
// GDK's events become display events posted through the owner's sink.  No
// GTK widget is used: each top-level is a bare GdkWindow (native_window.h).
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "native_window.h"
#include "winport/base/rect.h"
#include "winport/loop/thread.h"
#include "winport/ui/display_driver.h"

#include <gtk/gtk.h>

namespace winport::display {
namespace {

// GTK runs once per process and on one thread at a time, so one driver at a time.
std::atomic<bool> driver_running{false};

// Gives the CSS cursor names that gdk_cursor_new_from_name looks up. The return after the switch
// covers a value that is none of the enumerators.
const char* CursorName(DisplayCursor cursor) {
  switch (cursor) {
    case DisplayCursor::kArrow: return "default";
    case DisplayCursor::kIBeam: return "text";
    case DisplayCursor::kHand: return "pointer";
    case DisplayCursor::kWait: return "wait";
    case DisplayCursor::kCross: return "crosshair";
    case DisplayCursor::kSizeWE: return "ew-resize";
    case DisplayCursor::kSizeNS: return "ns-resize";
    case DisplayCursor::kSizeNWSE: return "nwse-resize";
    case DisplayCursor::kSizeNESW: return "nesw-resize";
    case DisplayCursor::kSizeAll: return "move";
    case DisplayCursor::kNo: return "not-allowed";
  }
  return "default";
}

// Events of windows that are not ours (an input method's) go to GTK.
void ToGtk(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

// Right and bottom are exclusive: x = 10 with width 5 gives right = 15.
RECT RectOf(const GdkRectangle& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

KeyLocksEvent LocksOf(GdkKeymap* keymap) {
  return {gdk_keymap_get_caps_lock_state(keymap) != FALSE, gdk_keymap_get_num_lock_state(keymap) != FALSE};
}

// Owners' calls do no GTK work on their own thread: they capture their arguments by value and
// queue a command, since the caller's objects may be gone when it runs. Pixels and the monitor
// list are the exceptions, exchanged through members under a mutex so that Present and Monitors
// needn't wait for the display thread. A driver is used by calling Start once and, if it returns
// empty text, destroying the object to stop the thread.
class GtkDisplay final : public DisplayDriver {
 public:
  explicit GtkDisplay(DisplayEventSink sink) : sink_(std::move(sink)) {}
  ~GtkDisplay() override;

  // Starts the display thread and waits until GTK runs there; empty: it does.
  std::string Start();

  void Create(DisplayWindow window, const DisplayWindowSpec& spec) override;
  void Destroy(DisplayWindow window) override;
  void Show(DisplayWindow window, bool visible) override {
    ForWindow(window, [visible](NativeWindow& w) { w.Show(visible); });
  }
  void Move(DisplayWindow window, const RECT& rect) override {
    ForWindow(window, [rect](NativeWindow& w) { w.Move(rect); });
  }
  void SetTitle(DisplayWindow window, const std::string& title) override {
    ForWindow(window, [title](NativeWindow& w) { w.SetTitle(title); });
  }
  void SetIcons(DisplayWindow window, const std::vector<Icon>& icons) override {
    ForWindow(window, [icons](NativeWindow& w) { w.SetIcons(icons); });
  }
  void SetShape(DisplayWindow window, const std::optional<Region>& shape) override {
    ForWindow(window, [shape](NativeWindow& w) { w.SetShape(shape); });
  }
  void SetTopmost(DisplayWindow window, bool topmost) override {
    ForWindow(window, [topmost](NativeWindow& w) { w.SetTopmost(topmost); });
  }
  void SetModal(DisplayWindow window, bool modal) override {
    ForWindow(window, [modal](NativeWindow& w) { w.SetModal(modal); });
  }
  void BeginMoveDrag(DisplayWindow window, int button, POINT screen, std::uint32_t time) override {
    ForWindow(window, [=](NativeWindow& w) { w.BeginMoveDrag(button, screen, time); });
  }
  void Activate(DisplayWindow window) override {
    ForWindow(window, [](NativeWindow& w) { w.Activate(); });
  }
  void Present(DisplayWindow window, const Bitmap& bitmap, std::span<const RECT> damage) override;
  void SetCursor(DisplayWindow window, DisplayCursor cursor) override;
  void SetCursorImage(DisplayWindow window, const Icon& image, POINT hotspot) override;
  void GrabPointer(DisplayWindow window) override;
  void ReleasePointer() override;
  void SetImeFocus(DisplayWindow window, bool focused) override {
    ForWindow(window, [focused](NativeWindow& w) { w.SetImeFocus(focused); });
  }
  void EnableIme(DisplayWindow window, bool enabled) override {
    ForWindow(window, [enabled](NativeWindow& w) { w.EnableIme(enabled); });
  }
  void SetImeCaret(DisplayWindow window, const RECT& caret) override {
    ForWindow(window, [caret](NativeWindow& w) { w.SetImeCaret(caret); });
  }
  void ResetIme(DisplayWindow window) override {
    ForWindow(window, [](NativeWindow& w) { w.ResetIme(); });
  }
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText(std::chrono::milliseconds timeout) override;
  std::vector<DisplayMonitor> Monitors() override;
  // Needs no window, so it is posted directly.
  void Beep() override {
    Post([] { gdk_display_beep(gdk_display_get_default()); });
  }

 private:
  using Command = std::function<void()>;

  // Queues a command for the display thread; commands run in the order posted.
  void Post(Command command);
  static gboolean Drain(gpointer self);
  // Looks the window up when the command runs, not when it is queued. A command for a window that
  // has been destroyed by then, or was never created, does nothing.
  template <typename F>
  void ForWindow(DisplayWindow window, F f) {
    Post([this, window, f = std::move(f)]() mutable {
      if (NativeWindow* native = Find(window)) f(*native);
    });
  }

  // Display thread.
  void Run(std::promise<std::string>& started);
  NativeWindow* Find(DisplayWindow window);
  static void Dispatch(GdkEvent* event, gpointer self);
  static void OnLocksChanged(GdkKeymap* keymap, gpointer self);
  static void OnScreenChanged(GdkScreen* screen, gpointer self);
  void ReadMonitors();
  void PostLocks(GdkKeymap* keymap, bool always);

  const DisplayEventSink sink_;
  Thread thread_;
  // Set by Start once GTK runs; tells the destructor whether there is a thread to stop.
  bool running_ = false;

  // Guards both commands_ and drain_queued_, which must change together.
  std::mutex commands_mutex_;
  std::vector<Command> commands_;
  // True from the attaching of an idle source until Drain takes the queue, so a burst of posts
  // shares one source.
  bool drain_queued_ = false;

  // What owners reach without the display thread.
  std::mutex surfaces_mutex_;
  // The pointer is shared with the native window, so a Present under way can finish its copy even
  // when Destroy removes the entry meanwhile.
  std::map<DisplayWindow, std::shared_ptr<Surface>> surfaces_;
  std::mutex monitors_mutex_;
  // The primary monitor comes first, if GDK names one.
  std::vector<DisplayMonitor> monitors_;

  // Display thread only.
  GMainLoop* loop_ = nullptr;
  std::map<DisplayWindow, std::unique_ptr<NativeWindow>> windows_;
  // The lock state last sent to the sink; empty until the first one is sent.
  std::optional<KeyLocksEvent> locks_;
};

// Blocks until Run answers through the promise, which lives on this stack. Run therefore has to
// set it on each of its paths, with an error text or an empty one; a path that didn't would leave
// this call hanging.
std::string GtkDisplay::Start() {
  std::promise<std::string> started;
  std::future<std::string> result = started.get_future();
  thread_.Start([this, &started] { Run(started); });
  std::string error = result.get();
  running_ = error.empty();
  // On failure Run returns by itself, so the join is short and needs no quit command.
  if (!running_) thread_.Join();
  return error;
}

GtkDisplay::~GtkDisplay() {
  if (!running_) return;
  // Quitting is a command like the others, so those posted earlier still run before the loop ends.
  Post([this] { g_main_loop_quit(loop_); });
  thread_.Join();
  // Cleared after the join: a new driver may start only when Run has given up the main context and
  // GDK's event handler.
  driver_running = false;
}

// The whole life of the display thread: start GTK if need be, take the default main context,
// connect the handlers, answer Start, run the loop, then undo it all. The flag below stays false
// when GTK can't open the display, so a later driver tries again.
void GtkDisplay::Run(std::promise<std::string>& started) {
  static bool gtk_started = false;  // GTK opens its display once per process
  if (!gtk_started) {
    // Absolute placement and XTEST need X11 (on Wayland through Xwayland);
    // the process's locale stays the program's.
    gdk_set_allowed_backends("x11");
    gtk_disable_setlocale();
    // The checking form returns FALSE where gtk_init would end the process, so the error can reach
    // Start's caller.
    if (!gtk_init_check(nullptr, nullptr)) {
      const char* display = std::getenv("DISPLAY");
      started.set_value(std::string("GTK cannot open the display ") + (display != nullptr ? display : ""));
      return;
    }
    gtk_started = true;
  }
  GMainContext* context = g_main_context_default();
  // Only the thread that owns the default context may run its loop. Failing here rather than
  // waiting lets Start report the conflict.
  if (!g_main_context_acquire(context)) {
    started.set_value("another thread runs GLib's main loop");
    return;
  }
  loop_ = g_main_loop_new(context, FALSE);
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymap* keymap = gdk_keymap_get_for_display(display);
  GdkScreen* screen = gdk_display_get_default_screen(display);
  // Keys reach the input method before GTK would dispatch them.
  gdk_event_handler_set(Dispatch, this, nullptr);
  g_signal_connect(keymap, "state-changed", G_CALLBACK(OnLocksChanged), this);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(OnScreenChanged), this);
  g_signal_connect(screen, "size-changed", G_CALLBACK(OnScreenChanged), this);
  // Done before Start is answered, so that Monitors already has its list when the owner first
  // asks.
  ReadMonitors();
  PostLocks(keymap, true);
  started.set_value("");

  g_main_loop_run(loop_);

  // The native windows go first, while this thread still owns the context and the handlers are in
  // place.
  windows_.clear();
  // The keymap and the screen outlive this driver, because GTK's display stays open. A handler
  // left connected would be called with a pointer to a deleted object.
  g_signal_handlers_disconnect_by_data(keymap, this);
  g_signal_handlers_disconnect_by_data(screen, this);
  // The event handler carries `this` as well, so a plain one without data takes its place.
  gdk_event_handler_set(ToGtk, nullptr, nullptr);
  // Sends out requests still buffered, such as those that close the windows; no loop runs after
  // this to do it.
  gdk_display_flush(display);
  g_main_loop_unref(loop_);
  // Lets the thread of a later driver acquire the context.
  g_main_context_release(context);
}

// May be called from any thread, the display thread included.
void GtkDisplay::Post(Command command) {
  std::lock_guard lock(commands_mutex_);
  commands_.push_back(std::move(command));
  // The source already attached will take this command along with the earlier ones.
  if (drain_queued_) return;
  drain_queued_ = true;
  // A source of our own rather than g_main_context_invoke, which would run
  // the command on the calling thread whenever that thread can take the
  // default context (before the display thread's loop runs, for one).
  GSource* source = g_idle_source_new();
  // Idle sources start with a lower priority, at which a steady flow of events could hold the
  // commands back. This one puts them level with GDK's events.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, Drain, this, nullptr);
  g_source_attach(source, g_main_context_default());
  // The context holds its own reference once the source is attached.
  g_source_unref(source);
}

// Takes the whole queue under the lock but runs it without, so a command can itself call Post and
// owners aren't held up by slow commands. The flag is cleared in the same step: anything posted
// from then on attaches a new source and runs in a later round.
gboolean GtkDisplay::Drain(gpointer self) {
  auto* display = static_cast<GtkDisplay*>(self);
  std::vector<Command> commands;
  {
    std::lock_guard lock(display->commands_mutex_);
    commands.swap(display->commands_);
    display->drain_queued_ = false;
  }
  for (Command& command : commands) command();
  // Each source serves one round; Post attaches the next when needed.
  return G_SOURCE_REMOVE;
}

NativeWindow* GtkDisplay::Find(DisplayWindow window) {
  const auto found = windows_.find(window);
  return found != windows_.end() ? found->second.get() : nullptr;
}

// Receives every GDK event of the process in place of GTK. Events without a window, or with one
// that isn't a NativeWindow, are passed on to GTK; the others go to their window.
void GtkDisplay::Dispatch(GdkEvent* event, gpointer self) {
  auto* display = static_cast<GtkDisplay*>(self);
  NativeWindow* window = event->any.window != nullptr ? NativeWindow::Of(event->any.window) : nullptr;
  if (window == nullptr) {
    ToGtk(event, nullptr);
    return;
  }
  window->Handle(event);
  // The state is sent on each gain of focus, even if unchanged, after the window has handled the
  // focus event itself.
  if (event->type == GDK_FOCUS_CHANGE && event->focus_change.in) {
    display->PostLocks(gdk_keymap_get_for_display(gdk_window_get_display(event->any.window)), true);
  }
}

void GtkDisplay::OnLocksChanged(GdkKeymap* keymap, gpointer self) { static_cast<GtkDisplay*>(self)->PostLocks(keymap, false); }

// With `always` false, a signal that leaves both locks as last sent is dropped. The keymap's
// signal takes that path; startup and focus changes force the event.
void GtkDisplay::PostLocks(GdkKeymap* keymap, bool always) {
  const KeyLocksEvent locks = LocksOf(keymap);
  if (!always && locks_ && locks_->caps_lock == locks.caps_lock && locks_->num_lock == locks.num_lock) return;
  locks_ = locks;
  sink_(KeyLocksEvent(locks));
}

void GtkDisplay::OnScreenChanged(GdkScreen*, gpointer self) { static_cast<GtkDisplay*>(self)->ReadMonitors(); }

// Builds the new list first and takes the lock just to swap it in, so Monitors sees either the old
// list or the new one, never a partial one.
void GtkDisplay::ReadMonitors() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  std::vector<DisplayMonitor> monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const DisplayMonitor entry{RectOf(area), RectOf(work), gdk_monitor_get_scale_factor(monitor)};
    // With monitors A, B and C of which B is primary, the list becomes B, A, C. Without a primary,
    // GDK's order stays.
    if (monitor == primary) {
      monitors.insert(monitors.begin(), entry);
    } else {
      monitors.push_back(entry);
    }
  }
  std::lock_guard lock(monitors_mutex_);
  monitors_ = std::move(monitors);
}

std::vector<DisplayMonitor> GtkDisplay::Monitors() {
  std::lock_guard lock(monitors_mutex_);
  return monitors_;
}

// The surface is entered at once and the native window is made later on the display thread, so an
// owner may call Present right after Create. A handle already in use is ignored.
void GtkDisplay::Create(DisplayWindow window, const DisplayWindowSpec& spec) {
  auto surface = std::make_shared<Surface>();
  {
    std::lock_guard lock(surfaces_mutex_);
    if (!surfaces_.emplace(window, surface).second) return;
  }
  Post([this, window, spec, surface] {
    // The owner's own Create, if posted earlier, has run by now. An owner that isn't found gives a
    // window without one.
    NativeWindow* owner = Find(spec.owner);
    windows_[window] = std::make_unique<NativeWindow>(window, spec, owner != nullptr ? owner->gdk() : nullptr, sink_,
                                                      surface);
  });
}

// From here on Present finds no surface and returns. The native window goes when its turn in the
// queue comes, which is before that of a later Create with the same handle.
void GtkDisplay::Destroy(DisplayWindow window) {
  {
    std::lock_guard lock(surfaces_mutex_);
    surfaces_.erase(window);
  }
  Post([this, window] { windows_.erase(window); });
}

// Copies the pixels on the caller's thread, so the bitmap may be changed as soon as this returns.
// Only the list of changed rectangles travels through the queue.
void GtkDisplay::Present(DisplayWindow window, const Bitmap& bitmap, std::span<const RECT> damage) {
  std::shared_ptr<Surface> surface;
  {
    std::lock_guard lock(surfaces_mutex_);
    const auto found = surfaces_.find(window);
    if (found == surfaces_.end()) return;
    // Holding a shared pointer lets the map's lock go before the longer copy, which takes the lock
    // of this one surface.
    surface = found->second;
  }
  const RECT whole{0, 0, bitmap.width(), bitmap.height()};
  std::vector<RECT> changed;
  {
    std::lock_guard lock(surface->mutex);
    Bitmap& copy = surface->pixels;
    // After a change of size the old pixels are no use, so everything is copied and the damage
    // list is ignored.
    if (copy.width() != bitmap.width() || copy.height() != bitmap.height()) {
      copy = bitmap;
      changed.push_back(whole);
    } else {
      for (const RECT& rect : damage) {
        // Damage may reach outside the bitmap. In one 100 wide, a rectangle from -5 to 20 is cut
        // to 0 to 20, so each row copies 20 pixels, or 80 bytes.
        const RECT part = IntersectRect(rect, whole);
        if (IsRectEmpty(part)) continue;
        const std::size_t bytes = static_cast<std::size_t>(part.Width()) * sizeof(std::uint32_t);
        for (int y = part.top; y < part.bottom; ++y) std::memcpy(copy.row(y) + part.left, bitmap.row(y) + part.left, bytes);
        changed.push_back(part);
      }
    }
  }
  // Damage that lies wholly outside the bitmap, or an empty list, queues no repaint.
  if (changed.empty()) return;
  ForWindow(window, [changed = std::move(changed)](NativeWindow& w) { w.Invalidate(changed); });
}

void GtkDisplay::SetCursor(DisplayWindow window, DisplayCursor cursor) {
  ForWindow(window, [cursor](NativeWindow& w) {
    // Null when the cursor theme has no such name, hence the test before the reference is dropped.
    GdkCursor* shape = gdk_cursor_new_from_name(gdk_window_get_display(w.gdk()), CursorName(cursor));
    w.SetCursor(shape);
    if (shape != nullptr) g_object_unref(shape);
  });
}

void GtkDisplay::SetCursorImage(DisplayWindow window, const Icon& image, POINT hotspot) {
  ForWindow(window, [image, hotspot](NativeWindow& w) {
    // An empty image leaves the window's present cursor as it is.
    if (image.empty()) return;
    GdkPixbuf* pixbuf = PixbufOf(image);
    GdkCursor* cursor = gdk_cursor_new_from_pixbuf(gdk_window_get_display(w.gdk()), pixbuf, hotspot.x, hotspot.y);
    w.SetCursor(cursor);
    g_object_unref(cursor);
    g_object_unref(pixbuf);
  });
}

void GtkDisplay::GrabPointer(DisplayWindow window) {
  ForWindow(window, [](NativeWindow& w) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(w.gdk()));
    // FALSE for owner events reports pointer events to this window even over the program's other
    // windows. The keyboard isn't grabbed.
    gdk_seat_grab(seat, w.gdk(), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr);
  });
}

void GtkDisplay::ReleasePointer() {
  Post([] { gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default())); });
}

void GtkDisplay::SetClipboardText(const std::string& text) {
  Post([text] {
    GtkClipboard* clipboard = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  });
}

// Waits for the display thread, which in turn waits for the clipboard's owner. Called on the
// display thread itself it could only time out, as its own command would never get to run. An
// empty result means either no text or no answer in time.
std::optional<std::string> GtkDisplay::ClipboardText(std::chrono::milliseconds timeout) {
  using Answer = std::promise<std::optional<std::string>>;
  auto answer = std::make_shared<Answer>();
  std::future<std::optional<std::string>> text = answer->get_future();
  Post([answer] {
    GtkClipboard* clipboard = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
    // The answer outlives a caller that stopped waiting.
    auto* held = new std::shared_ptr<Answer>(answer);
    gtk_clipboard_request_text(
        clipboard,
        [](GtkClipboard*, const gchar* received, gpointer data) {
          // Takes over the heap copy of the shared pointer and frees it after the answer is set.
          // The lambda captures nothing, as GTK needs a plain function, so its state comes through
          // `data`.
          std::unique_ptr<std::shared_ptr<Answer>> held(static_cast<std::shared_ptr<Answer>*>(data));
          (*held)->set_value(received != nullptr ? std::optional<std::string>(received) : std::nullopt);
        },
        held);
  });
  // Real time, not winport's clock: this waits for another program over the X server.
  if (text.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return text.get();
}

}  // namespace
}  // namespace winport::display

// The driver library's one entry point (winport/ui/display_driver.h).
extern "C" __attribute__((visibility("default"))) winport::DisplayDriver* winport_make_display_driver(
    winport::DisplayEventSink* sink, std::string* error) {
  using winport::display::driver_running;
  // Tests and sets in one step, so of two threads asking at once just one goes on.
  if (driver_running.exchange(true)) {
    *error = "a display driver is already running in this process";
    return nullptr;
  }
  // Moves the sink out of the caller's object, which is so even if starting then fails.
  auto driver = std::make_unique<winport::display::GtkDisplay>(std::move(*sink));
  *error = driver->Start();
  if (!error->empty()) {
    // The destructor leaves the flag alone for a driver that never ran, so it is cleared here.
    driver_running = false;
    return nullptr;
  }
  // The caller now owns the driver; deleting it stops the display thread and frees the flag.
  return driver.release();
}
