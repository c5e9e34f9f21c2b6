// A second process for the process and shared-memory tests.
//
//   winport_child exit <code>            ends with <code>
//   winport_child sleep <ms>             sleeps (real time), then ends with 0
//   winport_child report <out> [args]    writes its current folder, every
//                                        argv entry, its WINPORT_* variables
//                                        and its current folder as winport
//                                        sees it to the host file <out>
//   winport_child shm-write <name> <text>  writes <text> and a zero byte at
//                                        the start of shared memory <name>
//   winport_child shm-read <out> <name>  writes the size of shared memory
//                                        <name> and its text up to the first
//                                        zero byte to <out>
//   winport_child window <class> <caption> <out>
//                                        shares its windows in the sandbox,
//                                        makes a top-level window, writes its
//                                        handle to <out> and runs until the
//                                        window closes; it answers
//                                        "CHILD_ADD" with wParam + lParam,
//                                        WM_COPYDATA with dwData plus the
//                                        FNV-1a hash of the bytes, and
//                                        "CHILD_CALL_BACK" (posted) by sending
//                                        "CHILD_CALLED" with its wParam and
//                                        lParam to the window lParam names;
//                                        "CHILD_EXIT" ends the process inside
//                                        the call, without an answer, and
//                                        "CHILD_HOLD" sends "CHILD_CALLED" to
//                                        the window lParam names, then blocks
//                                        its thread until a byte can be read
//                                        from descriptor wParam (inherited
//                                        from the test)
//   winport_child register <name>... <out>  shares its windows in the
//                                        sandbox and writes the number of
//                                        each registered message name to <out>
//
// Ends with 2 for a command it does not know and 3 when the shared memory is
// not there.  <out> may be "/dev/fd/N" for a pipe the test left open.
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "winport/ui/message_loop.h"
#include "winport/os/path.h"
#include "winport/os/shared_memory.h"
#include "winport/ui/window.h"

extern char** environ;

namespace {

int Report(const char* out, int argc, char** argv) {
  std::ofstream file(out);
  char cwd[4096] = {};
  if (::getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  file << "cwd=" << cwd << '\n';
  for (int i = 0; i < argc; ++i) file << "arg=" << argv[i] << '\n';
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view(*entry).starts_with("WINPORT_")) variables.emplace_back(*entry);
  }
  std::sort(variables.begin(), variables.end());
  for (const std::string& variable : variables) file << "env=" << variable << '\n';
  file << "folder=" << winport::GetCurrentDirectory() << '\n';
  return file.good() ? 0 : 1;
}

int SharedWrite(const char* name, std::string_view text) {
  auto memory = winport::SharedMemory::Open(name);
  if (!memory) return 3;
  const std::size_t n = std::min(text.size(), memory->size() - 1);
  std::memcpy(memory->data(), text.data(), n);
  static_cast<char*>(memory->data())[n] = '\0';
  return 0;
}

int SharedRead(const char* out, const char* name) {
  auto memory = winport::SharedMemory::Open(name);
  if (!memory) return 3;
  const char* bytes = static_cast<const char*>(memory->data());
  std::ofstream file(out);
  file << "size=" << memory->size() << '\n'
       << "text=" << std::string(bytes, strnlen(bytes, memory->size())) << '\n';
  return file.good() ? 0 : 1;
}

class ChildWindow : public winport::Window {
 public:
  ~ChildWindow() override { winport::DestroyWindow(hwnd()); }

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    using namespace winport;
    if (message == RegisterWindowMessage("CHILD_ADD")) return static_cast<LRESULT>(wParam) + lParam;
    if (message == RegisterWindowMessage("CHILD_CALL_BACK")) {
      SendMessage(static_cast<HWND>(lParam), RegisterWindowMessage("CHILD_CALLED"), wParam, lParam);
      return 0;
    }
    if (message == RegisterWindowMessage("CHILD_EXIT")) std::_Exit(0);
    if (message == RegisterWindowMessage("CHILD_HOLD")) {
      SendMessage(static_cast<HWND>(lParam), RegisterWindowMessage("CHILD_CALLED"), 0, 0);
      char byte;
      return ::read(static_cast<int>(wParam), &byte, 1);
    }
    if (message == WM_COPYDATA) {
      const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const auto* bytes = static_cast<const unsigned char*>(block->lpData);
      std::uint32_t hash = 2166136261u;
      for (DWORD i = 0; i < block->cbData; ++i) hash = (hash ^ bytes[i]) * 16777619u;
      return static_cast<LRESULT>(block->dwData + hash);
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return Window::WindowProc(message, wParam, lParam);
  }
};

int RunWindow(const char* class_name, const char* caption, const char* out) {
  // A test that dies early must not leave this process behind.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (!winport::ShareWindowsInSandbox()) return 4;
  ChildWindow window;
  if (!window.Create(class_name, caption, 0, winport::RECT{0, 0, 100, 100})) return 5;
  {
    std::ofstream file(out);
    file << window.hwnd() << '\n';
  }
  return winport::RunMessageLoop();
}

int Register(const char* out, int count, char** names) {
  if (!winport::ShareWindowsInSandbox()) return 4;
  std::ofstream file(out);
  for (int i = 0; i < count; ++i) file << winport::RegisterWindowMessage(names[i]) << '\n';
  return file.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "exit" && argc == 3) return std::atoi(argv[2]);
  if (command == "sleep" && argc == 3) {
    // A test that dies early must not leave this process behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
    return 0;
  }
  if (command == "report" && argc >= 3) return Report(argv[2], argc, argv);
  if (command == "shm-write" && argc == 4) return SharedWrite(argv[2], argv[3]);
  if (command == "shm-read" && argc == 4) return SharedRead(argv[2], argv[3]);
  if (command == "window" && argc == 5) return RunWindow(argv[2], argv[3], argv[4]);
  if (command == "register" && argc >= 3) return Register(argv[argc - 1], argc - 3, argv + 2);
  return 2;
}
