/*
 * Starts real programs for the screen tests and drives them: a virtual X server, an input method
 * with a session bus of its own, and short commands whose output is read through a pipe. They
 * start through Spawn, and a server reports that it is ready by writing a line to a descriptor it
 * inherits, which ReadUntil waits for. XServer then works over one xcb connection, faking input
 * and reading windows and pixels back. HangulInputMethod starts its bus before its daemon, whose
 * environment carries the bus address. DisplayEventLog stands apart: it queues events under a
 * mutex until a test takes them.
 */
#include "winport/testing/screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

extern char** environ;

namespace winport::testing {
namespace {

constexpr std::uint32_t kShiftKeysym = 0xFFE1;  // Shift_L

// Inherited entries that an override names are left out, so a name never stands twice with two
// values: DISPLAY=:0 with an override of ":5" leaves just DISPLAY=:5.
std::vector<std::string> EnvironmentWith(const Environment& overrides) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : overrides) replaced = replaced || key == name;
    if (!replaced) out.emplace_back(text);
  }
  for (const auto& [key, value] : overrides) out.push_back(key + "=" + value);
  return out;
}

// The pointers aim into `strings`, which must outlive them unchanged. The closing null is the end
// mark that argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Returns the child's pid, or -1 when it could not be started. `argv` must not be empty, as its
// first entry is the program, looked up through PATH. A negative `out_fd` sends the output to
// /dev/null; a `keep` of 0 or more stays open in the child under the same number, so that number
// can be passed as an argument.
pid_t Spawn(const std::vector<std::string>& argv, const Environment& environment, int keep, int out_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  posix_spawn_file_actions_adddup2(&actions, null_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_fd >= 0 ? out_fd : null_fd, STDOUT_FILENO);
  // A screen server's chatter stays out of the test's output.
  posix_spawn_file_actions_adddup2(&actions, null_fd, STDERR_FILENO);
  if (keep >= 0) posix_spawn_file_actions_adddup2(&actions, keep, keep);  // clears close-on-exec
  std::vector<std::string> args = argv;
  std::vector<std::string> env = EnvironmentWith(environment);
  pid_t pid = -1;
  // posix_spawnp returns an error number instead of setting errno. The pointer arrays are
  // temporaries that last until the call is over, which is long enough.
  if (posix_spawnp(&pid, args.front().c_str(), &actions, nullptr, Pointers(args).data(), Pointers(env).data()) != 0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(null_fd);
  return pid;
}

// Reads from `fd` until `done` says the text is complete, the writer closes,
// or the patience runs out.
std::string ReadUntil(int fd, const std::function<bool(const std::string&)>& done) {
  std::string text;
  // One deadline covers the whole read. Each poll gets only the time left, so a writer that
  // trickles bytes cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + kScreenPatience;
  while (!done(text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    // A timeout or a failed poll ends the read with the text so far; the caller has to check
    // whether it is complete.
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Counts newlines, so an unfinished line does not count: "99" gives 0, "99\n" gives 1. That is how
// callers tell a whole line from one cut short.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Red grows to the right and green downwards, while blue flips between 40 and 200 in blocks of 7
// by 5, so a shifted or mirrored copy differs. At width 100, x = 50 has red 50 * 255 / 100 = 127;
// pixel (7, 0) lies in block 1 + 0, which is odd, so its blue is 200.
Bitmap TestPicture(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.SetPixel(x, y, RGB(static_cast<BYTE>(x * 255 / width), static_cast<BYTE>(y * 255 / height),
                                 static_cast<BYTE>((x / 7 + y / 5) % 2 != 0 ? 200 : 40)));
    }
  }
  return picture;
}

std::optional<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, const Environment& environment,
                                                int keep) {
  const pid_t pid = Spawn(argv, environment, keep, -1);
  if (pid < 0) return std::nullopt;
  return ChildProcess(pid);
}

// The child held so far is ended first, or its pid would be lost while it runs on. `other` is left
// at -1, so its End does nothing.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    End();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

// Asks the child to stop and waits, without a time limit, until it has gone; after that its files
// can be removed. A second call does nothing.
void ChildProcess::End() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  // A signal can interrupt the wait, which is then taken up again so that the child is still
  // reaped.
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

// Gives the exit code and what the program wrote to its standard output. The code is -1 when the
// pipe or the start failed, and also when a signal ended the program.
std::pair<int, std::string> RunProgram(const std::vector<std::string>& argv, const Environment& environment) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {-1, ""};
  // The parent closes its own copy of the write end right after this. The read below would
  // otherwise not see the end of the file when the child exits.
  const pid_t pid = Spawn(argv, environment, -1, out[1]);
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return {-1, ""};
  }
  // The test never says done, so the read runs to the end of the output or until kScreenPatience
  // is used up.
  std::string text = ReadUntil(out[0], [](const std::string&) { return false; });
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

bool Installed(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    // Without a colon the entry just tried was the last, and the empty rest ends the loop. "/a:/b"
    // tries /a, leaves "/b", tries that and stops.
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
  }
  return false;
}

// The condition comes before the clock, so it runs at least once even with no patience. A slow
// condition is not cut short and can overrun the deadline.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// ---- the X server

XServer* XServer::Shared() {
  // Runs once per process, at the first call. A failure is kept as well: later calls return null
  // without trying again.
  static std::unique_ptr<XServer> shared = []() -> std::unique_ptr<XServer> {
    if (!Installed("Xvfb")) return nullptr;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return nullptr;
    // Xvfb writes its display number to the fd once it takes connections.
    auto server = ChildProcess::Start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-nolisten", "tcp", "-br", "-screen",
                                       "0", "1280x1024x24"},
                                      {}, ready[1]);
    ::close(ready[1]);
    const std::string number =
        server ? ReadUntil(ready[0], [](const std::string& t) { return CountLines(t) > 0; }) : "";
    ::close(ready[0]);
    // A server that did not start, quit early or stayed silent too long ends up here, with no
    // complete line.
    if (CountLines(number) == 0) return nullptr;
    // "99\n" becomes the display name ":99".
    const std::string display = ":" + number.substr(0, number.find('\n'));
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect does not return null on failure. It gives a connection in an error state, which
    // still has to be disconnected.
    if (xcb_connection_has_error(connection)) {
      xcb_disconnect(connection);
      return nullptr;
    }
    return std::make_unique<XServer>(std::move(*server), display, connection);
  }();
  return shared.get();
}

// Takes over the connection, which the destructor closes. Windows are looked up and input is sent
// on the root of the first screen.
XServer::XServer(ChildProcess server, std::string display, xcb_connection_t* connection)
    : server_(std::move(server)), display_(std::move(display)), connection_(connection) {
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XServer::~XServer() { xcb_disconnect(connection_); }

// The server handles a connection's requests in order, so once this small query is answered the
// earlier ones have been handled too. The answer itself is thrown away.
void XServer::Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

// `detail` is the keycode or the button. For a motion it is 0, which makes the position absolute;
// keys and buttons ignore the position.
void XServer::FakeInput(std::uint8_t type, std::uint8_t detail, POINT screen) {
  xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(screen.x),
                      static_cast<std::int16_t>(screen.y), 0);
  Sync();
}

void XServer::MovePointer(POINT screen) { FakeInput(XCB_MOTION_NOTIFY, 0, screen); }

// A button event happens wherever the pointer is, so the pointer has to move first.
void XServer::Click(POINT screen, int button) {
  MovePointer(screen);
  FakeInput(XCB_BUTTON_PRESS, static_cast<std::uint8_t>(button));
  FakeInput(XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button));
}

// Returns 0 when there is no reply or no key has the keysym, and then leaves `*shifted` alone. The
// plain level is searched over the whole keyboard before the shifted one, so a key that needs no
// Shift wins.
std::uint8_t XServer::KeycodeOf(std::uint32_t keysym, bool* shifted) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
      xcb_get_keyboard_mapping_reply(connection_,
                                     xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
                                     nullptr),
      &std::free);
  if (!mapping) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int per = mapping->keysyms_per_keycode;
  for (int level = 0; level < std::min(per, 2); ++level) {
    for (int i = 0; i < count; ++i) {
      // The table holds `per` keysyms for each keycode in turn. With min_keycode 8 and per 7,
      // entry 30 * 7 + 1 = 211 is the shifted keysym of keycode 38.
      if (syms[i * per + level] == keysym) {
        if (shifted != nullptr) *shifted = level == 1;
        return static_cast<std::uint8_t>(setup->min_keycode + i);
      }
    }
  }
  return 0;
}

void XServer::PressKey(std::uint32_t keysym) { FakeInput(XCB_KEY_PRESS, KeycodeOf(keysym, nullptr)); }
void XServer::ReleaseKey(std::uint32_t keysym) { FakeInput(XCB_KEY_RELEASE, KeycodeOf(keysym, nullptr)); }

// For a shifted character Shift goes down before the key and up after it, so it is not left held
// for the next one.
void XServer::TapKey(std::uint32_t keysym) {
  bool shifted = false;
  const std::uint8_t code = KeycodeOf(keysym, &shifted);
  const std::uint8_t shift = KeycodeOf(kShiftKeysym, nullptr);
  if (shifted) FakeInput(XCB_KEY_PRESS, shift);
  FakeInput(XCB_KEY_PRESS, code);
  FakeInput(XCB_KEY_RELEASE, code);
  if (shifted) FakeInput(XCB_KEY_RELEASE, shift);
}

void XServer::Type(std::string_view text) {
  // Each byte is one character, so UTF-8 sequences are not put together. The cast keeps bytes
  // above 0x7F from being sign-extended: 0xE9 would otherwise become 0xFFFFFFE9.
  for (const char c : text) TapKey(c == '\n' ? 0xFF0D : static_cast<std::uint8_t>(c));  // Latin-1 keysyms are the characters
}

Bitmap XServer::Capture(const RECT& rect) {
  std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(connection_,
                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(rect.left),
                                        static_cast<std::int16_t>(rect.top), static_cast<std::uint16_t>(rect.Width()),
                                        static_cast<std::uint16_t>(rect.Height()), ~0u),
                          nullptr),
      &std::free);
  Bitmap out(rect.Width(), rect.Height());
  // X refuses a rectangle that reaches outside the screen, which leaves no image. The length check
  // keeps the copy inside the data: 10 by 4 pixels must be 160 bytes. Either failure gives an
  // empty Bitmap.
  if (!image || xcb_get_image_data_length(image.get()) != rect.Width() * rect.Height() * 4) return Bitmap();
  // A 24-bit screen's Z pixmap holds 0x00RRGGBB words, as a Bitmap does.
  const std::uint8_t* data = xcb_get_image_data(image.get());
  for (int y = 0; y < rect.Height(); ++y) {
    std::memcpy(out.row(y), data + static_cast<std::size_t>(y) * rect.Width() * 4, static_cast<std::size_t>(rect.Width()) * 4);
    // The top byte is padding with no promised value; clearing it lets captures be compared by
    // colour alone.
    for (int x = 0; x < rect.Width(); ++x) out.row(y)[x] &= 0x00FFFFFF;
  }
  return out;
}

// The 0 makes the server create a name it does not know yet, so XCB_ATOM_NONE comes back only when
// the request fails.
std::uint32_t XServer::Atom(std::string_view name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                            nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

// Searches the root's direct children and returns the first match, so titles should be unique
// among the windows on screen.
std::optional<std::uint32_t> XServer::FindWindow(std::string_view title) {
  const std::uint32_t net_wm_name = Atom("_NET_WM_NAME");
  const std::uint32_t utf8 = Atom("UTF8_STRING");
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr), &std::free);
  if (!tree) return std::nullopt;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    // The length counts units of four bytes, so up to 4096 bytes of the title are read.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, children[i], net_wm_name, utf8, 0, 1024),
                               nullptr),
        &std::free);
    // A window can vanish between the listing and this request; it is passed over.
    if (!name) continue;
    const std::string_view text(static_cast<const char*>(xcb_get_property_value(name.get())),
                                static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
    if (text == title) return children[i];
  }
  return std::nullopt;
}

// Geometry gives a position relative to the parent, so the window's corner is translated to the
// root instead. Corner (100, 50) and size 320 by 200 give {100, 50, 420, 250}. A window that has
// gone gives an empty rectangle.
RECT XServer::WindowRect(std::uint32_t window) {
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
      xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr),
      &std::free);
  if (!geometry || !origin) return {};
  return {origin->dst_x, origin->dst_y, origin->dst_x + geometry->width, origin->dst_y + geometry->height};
}

// Asks the window to close, as a window manager does for its close button; the program decides
// what follows. With an empty event mask the message goes to the client that created the window.
void XServer::SendDeleteWindow(std::uint32_t window) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom("WM_PROTOCOLS");
  message.data.data32[0] = Atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  Sync();
}

// Returns where the picture is on the screen, or an empty rectangle if the window or its exact
// pixels do not appear in time.
RECT ShowPicture(DisplayDriver& driver, XServer& server, DisplayWindow window, POINT place, const Bitmap& picture,
                 const std::string& title) {
  driver.Create(window, {{place.x, place.y, place.x + picture.width(), place.y + picture.height()}, title});
  const RECT whole{0, 0, picture.width(), picture.height()};
  driver.Present(window, picture, {&whole, 1});
  driver.Show(window, true);
  std::optional<std::uint32_t> native;
  // The condition stores the window it finds, so `native` holds a value whenever the wait
  // succeeds.
  if (!WaitUntil([&] { return (native = server.FindWindow(title)).has_value(); })) return {};
  const RECT shown = server.WindowRect(*native);
  // A window can be listed before its content is drawn, so the capture is repeated until it
  // matches.
  return WaitUntil([&] { return server.Capture(shown) == picture; }) ? shown : RECT{};
}

// ---- the input method

std::unique_ptr<HangulInputMethod> HangulInputMethod::Start(const std::string& display) {
  if (!Installed("fcitx5") || !Installed("dbus-daemon") || !Installed("dbus-send")) return nullptr;
  // From here on an early return destroys `method`, which ends what was started and removes the
  // folder once home_ is set.
  std::unique_ptr<HangulInputMethod> method(new HangulInputMethod());
  char folder[] = "/tmp/winport-ime-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return nullptr;
  method->home_ = folder;
  const auto config = method->home_ / "config";
  const auto runtime = method->home_ / "runtime";
  std::filesystem::create_directories(config / "fcitx5");
  std::filesystem::create_directories(runtime);
  // The XDG rules want the runtime folder open to its owner alone.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // One group: the US keyboard, then Hangul (2-set), which Activate turns on.
  std::ofstream(config / "fcitx5" / "profile") << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=hangul\n\n"
                                                   "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                                   "[Groups/0/Items/1]\nName=hangul\nLayout=\n\n"
                                                   "[GroupOrder]\n0=Default\n";

  int address[2];
  if (::pipe2(address, O_CLOEXEC) != 0) return nullptr;
  // Without forking, the bus stays the process whose pid is held, so End reaches it.
  auto bus = ChildProcess::Start({"dbus-daemon", "--session", "--nofork", "--print-address=" + std::to_string(address[1])},
                                 {}, address[1]);
  ::close(address[1]);
  const std::string bus_address = bus ? ReadUntil(address[0], [](const std::string& t) { return CountLines(t) > 0; }) : "";
  ::close(address[0]);
  if (CountLines(bus_address) == 0) return nullptr;
  method->bus_ = std::move(*bus);

  // Call passes this same environment to dbus-send, which is how it finds this bus. The XDG
  // folders lie in home_, so the daemon reads the profile written above.
  method->environment_ = {{"DISPLAY", display},
                          {"DBUS_SESSION_BUS_ADDRESS", bus_address.substr(0, bus_address.find('\n'))},
                          {"XDG_CONFIG_HOME", config.string()},
                          {"XDG_DATA_HOME", (method->home_ / "data").string()},
                          {"XDG_RUNTIME_DIR", runtime.string()},
                          {"GTK_IM_MODULE", "fcitx"},
                          {"XMODIFIERS", "@im=fcitx"}};
  auto daemon = ChildProcess::Start({"fcitx5", "--disable=all", "--enable=hangul,xcb,xim,dbus,dbusfrontend,keyboard"},
                                    method->environment_);
  if (!daemon) return nullptr;
  method->daemon_ = std::move(*daemon);
  // Ready when its controller answers and its group holds Hangul: an fcitx5
  // that loaded the profile before its Hangul engine was known leaves it out
  // of the group, and reading the profile again mends that.
  bool reloaded = false;
  const auto ready = [&] {
    std::string group;
    if (!method->Call("InputMethodGroupInfo", &group, "string:Default")) return false;
    if (group.find("\"hangul\"") != std::string::npos) return true;
    // Set only when the reload succeeds: a failed one is tried again in the next round, a
    // successful one is not repeated.
    if (group.find("\"keyboard-us\"") != std::string::npos && !reloaded) reloaded = method->Call("ReloadConfig");
    return false;
  };
  if (!WaitUntil(ready)) return nullptr;
  return method;
}

// The daemon uses the bus, so it ends first. The folder goes last, when both processes have gone.
HangulInputMethod::~HangulInputMethod() {
  daemon_.End();
  bus_.End();
  std::error_code ignored;
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

// True when dbus-send exits with 0. `reply` is filled on failure too, and `argument` has
// dbus-send's type:value form, such as "string:Default".
bool HangulInputMethod::Call(std::string_view method, std::string* reply, std::string_view argument) {
  std::vector<std::string> command{"dbus-send", "--session", "--print-reply", "--dest=org.fcitx.Fcitx5", "/controller",
                                   "org.fcitx.Fcitx.Controller1." + std::string(method)};
  if (!argument.empty()) command.emplace_back(argument);
  auto [code, text] = RunProgram(command, environment_);
  if (reply != nullptr) *reply = text;
  return code == 0;
}

// Activation is asked for again in each round, so the call may come before the input context has
// the focus.
bool HangulInputMethod::Activate() {
  // The state is 2 once an input context has the focus and its method is on.
  return WaitUntil([&] {
    std::string state;
    return Call("Activate") && Call("State", &state) && state.find("int32 2") != std::string::npos;
  });
}

// ---- display events

DisplayEventSink DisplayEventLog::Sink() {
  // The sink holds a pointer to this log, so the log must outlive it. The lock lets it be called
  // from another thread.
  return [this](DisplayEvent&& event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    // Notified after the lock is released, so the woken waiter does not run straight into it.
    posted_.notify_all();
  };
}

// Offers the events to `take` in order and removes the first it accepts; refused ones stay for
// later calls. `take` runs with the mutex held, so it must not call the log. A timeout is not
// reported: `take` has to record its success.
void DisplayEventLog::Wait(const std::function<bool(DisplayEvent&)>& take, std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  // Keeps a refused event from being offered twice in one wait. This relies on events only being
  // added at the back meanwhile.
  std::size_t looked = 0;
  posted_.wait_for(lock, patience, [&] {
    for (; looked < events_.size(); ++looked) {
      if (take(events_[looked])) {
        events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(looked));
        return true;
      }
    }
    return false;
  });
}

std::vector<DisplayEvent> DisplayEventLog::Drain() {
  std::lock_guard lock(mutex_);
  std::vector<DisplayEvent> out(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()));
  // Moving from the events leaves their emptied shells in the queue, so they are cleared.
  events_.clear();
  return out;
}

}  // namespace winport::testing

// LeakSanitizer, in the screen tests only: what GTK's libraries keep for the
// life of the process is not the program's to free (fontconfig's caches, the
// D-Bus connection of the input method's module, GLib's type data, and GDK's
// update areas of windows destroyed before their next frame).
extern "C" const char* __lsan_default_suppressions() {
  // Each line hides leaks whose stack matches the pattern; the last names a function, the others
  // libraries.
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:cairo_region_copy\n";
}
