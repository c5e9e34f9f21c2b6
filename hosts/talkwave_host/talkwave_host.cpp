// talkwave-host: a COM host for the voice-broadcast control.  It registers
// the control's server, creates the control by its ProgID, sets its
// properties through IDispatch, embeds it in a host window, connects it to
// a broadcast server and runs for a while; whatever the control plays goes
// to a WAV file.
//
//   talkwave-host --port N [--host 127.0.0.1] [--seconds 10] [--wav out.wav]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winport/com/automation.h"
#include "winport/com/com_registration.h"
#include "winport/os/file_system.h"
#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/audio/wave_out.h"
#include "winport/ui/window.h"

namespace {

using namespace winport;

struct Options {
  std::string host = "127.0.0.1";
  // Outside the accepted range on purpose, so a command line without --port fails the range check
  // in ParseOptions.
  long port = -1;
  long seconds = 10;
  std::string wav;
};

// Reads the arguments as name and value pairs, so `i` steps by two and the loop stops before a
// name that has no value. An unknown name ends the parse at once; a name given twice keeps its
// last value.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--host") {
      options.host = value;
    } else if (name == "--port") {
      options.port = std::strtol(value, nullptr, 10);
    } else if (name == "--seconds") {
      options.seconds = std::strtol(value, nullptr, 10);
    } else if (name == "--wav") {
      options.wav = value;
    } else {
      return std::nullopt;
    }
  }
  // An even argc means a name was left without its value: "--port 7000 --wav" makes argc 4, the
  // loop takes the port pair and stops, and this test rejects the rest. Text that is no number
  // comes out of strtol as 0 and fails the same range checks.
  if (argc % 2 == 0 || options.port <= 0 || options.port > 65535 || options.seconds <= 0) return std::nullopt;
  return options;
}

// The host page's window: it ends the run when its timer fires.
class HostFrame final : public Window {
 public:
  ~HostFrame() override {
    if (hwnd() != 0) DestroyWindow(hwnd());
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER) {
      // A window timer repeats until it is killed. wParam holds its id, so this makes it fire
      // once, and the quit message then ends RunMessageLoop in main.
      KillTimer(hwnd(), wParam);
      PostQuitMessage(0);
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

// Has to succeed before main looks up the ProgID, which the control's own DllRegisterServer
// records. The module is not freed here, so its code stays loaded for the object created later.
// Any result but S_OK counts as failure.
bool RegisterControlServer() {
  HMODULE module = LoadLibrary("talkwave.dll");
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load the control: %s\n", LastLoadError().c_str());
    return false;
  }
  using Entry = HRESULT (*)();
  auto register_server = reinterpret_cast<Entry>(GetProcAddress(module, "DllRegisterServer"));
  return register_server != nullptr && register_server() == S_OK;
}

// Late-bound call: the name is turned into a DISPID first, and `flags` says whether Invoke sets a
// property or runs a method. An unknown name returns its error without invoking anything; a
// method's return value is dropped.
HRESULT Call(IDispatch& control, std::string_view name, WORD flags, std::vector<Variant> args) {
  DISPID dispid = 0;
  if (const HRESULT hr = control.GetIDsOfNames(name, &dispid); hr != S_OK) return hr;
  return control.Invoke(dispid, flags, args, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: talkwave-host --port N [--host 127.0.0.1] [--seconds 10] [--wav out.wav]\n");
    return 2;
  }
  GetFileSystem().CreateFolders(SandboxRoot());
  if (!RegisterControlServer()) {
    std::fprintf(stderr, "cannot register the control\n");
    return 1;
  }
  // Set before the control exists, so that its sound goes to the file from the start.
  if (!options->wav.empty()) SetWaveOutSink(std::make_shared<WavFileSink>(options->wav));

  HostFrame frame;
  if (!frame.Create("TalkwaveHostFrame", "Talkwave host", 0, RECT{0, 0, 640, 480})) return 1;
  const std::optional<CLSID> clsid = CLSIDFromProgID("Talkwave.TalkwaveCtrl");
  ComPtr<IDispatch> control;
  if (!clsid || CoCreateInstance(*clsid, nullptr, IID_IDispatch, control.out()) != S_OK) {
    std::fprintf(stderr, "cannot create Talkwave.TalkwaveCtrl\n");
    return 1;
  }
  // The page connects by itself below, so the control waits for it.
  Call(*control, "connecttoserver", DISPATCH_PROPERTYPUT, {std::int64_t{0}});
  Call(*control, "serverHost", DISPATCH_PROPERTYPUT, {options->host});
  Call(*control, "serverPort", DISPATCH_PROPERTYPUT, {std::int64_t{options->port}});
  // Query leaves `ole` null when the control has no IOleObject, and the test below catches that
  // before DoVerb is called.
  ComPtr<IOleObject> ole = ComPtr<IOleObject>::Query(control.get(), IID_IOleObject);
  if (!ole || ole->DoVerb(OLEIVERB_INPLACEACTIVATE, frame.hwnd(), RECT{0, 0, 16, 16}) != S_OK) {
    std::fprintf(stderr, "cannot activate the control\n");
    return 1;
  }

  // A failed connect does not end the run: the message loop still runs for the full time, and the
  // exit code stays 0.
  const HRESULT connected = Call(*control, "connect", DISPATCH_METHOD, {options->host, std::int64_t{options->port}});
  std::printf("connect %s:%ld: %s\n", options->host.c_str(), options->port,
              connected == S_OK ? "connected" : "not connected (the control retries while it runs)");
  std::printf("listening for %ld s%s%s\n", options->seconds, options->wav.empty() ? "" : ", sound to ",
              options->wav.c_str());
  // The loop below blocks for the whole run, so buffered lines would otherwise appear only at the
  // end when stdout is a pipe or file.
  std::fflush(stdout);
  // Must be set before the loop starts, as this timer is what ends it through HostFrame. The
  // interval is in milliseconds: 10 seconds become 10000.
  SetTimer(frame.hwnd(), 1, static_cast<UINT>(options->seconds * 1000));
  RunMessageLoop();

  // The control is closed and both references are dropped while the frame window still exists, and
  // before the file size is read.
  ole->Close(OLECLOSE_NOSAVE);
  ole.Reset();
  control.Reset();
  if (!options->wav.empty()) {
    const FileResult<std::uint64_t> bytes = GetFileSystem().FileSize(options->wav);
    // The first 44 bytes are the WAV header, and 8000 samples of 2 bytes make 16000 bytes a
    // second: a file of 160044 bytes reports 10.0 s. A file too short for a header reports
    // nothing.
    if (bytes.ok() && *bytes >= 44) {
      std::printf("wrote %s: %.1f s of 8000 Hz 16-bit mono sound\n", options->wav.c_str(),
                  static_cast<double>(*bytes - 44) / 16000.0);
    }
  }
  return 0;
}
