// Window messages between the programs of one sandbox: this program's
// requests to the others, and joining and leaving the sandbox.
//
// A program that shares its windows takes a slot in the sandbox's folder
// (slot_folder.h) and listens there (sharing_server.h).  Its window handles
// carry the slot in their top byte, so a handle names its program and is
// unique within the sandbox.  A slot whose socket refuses connections
// belongs to a program that ended: whoever meets it removes it.  Slots are
// taken in turn after the last one taken, so a dead program's handles are
// not soon reused.
#include "winport/ipc/window_sharing.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ipc/sharing_server.h"
#include "ipc/slot_folder.h"
#include "ipc/wire.h"
#include "loop/thread_queue.h"
#include "ui/other_programs.h"
#include "winport/base/bytes.h"
#include "winport/base/debug_output.h"
#include "winport/base/format_string.h"
#include "winport/base/messages.h"
#include "winport/base/text.h"
#include "winport/os/clock.h"

namespace winport {
namespace internal {
namespace {

// Look-ups are answered by the other program's server thread at once; this
// only bounds the wait on a program that is stopped.
constexpr timeval kLookUpLimit{5, 0};

struct State {
  std::mutex mutex;  // guards joining and leaving
  std::shared_ptr<Sharing> sharing;
  std::atomic<HWND> handle_base{0};
};

// Never destroyed: the server thread may still run while the process ends.
State& TheState() {
  static State* state = new State;
  return *state;
}

std::shared_ptr<Sharing> CurrentSharing() {
  State& state = TheState();
  std::lock_guard<std::mutex> guard(state.mutex);
  return state.sharing;
}

unsigned SlotOf(HWND hwnd) { return hwnd >> 24; }

// One request to the program in `slot`; nothing when it has ended, hung up
// or did not answer in time.  A look-up (no `deadline`) is answered by the
// program's server thread, so it waits in real time, whatever winport's clock
// does.  A send waits until `deadline` on winport's clock, answering what is
// sent to this thread meanwhile, so two programs sending to each other do not
// deadlock.
std::optional<Answer> Call(const Sharing& sharing, unsigned slot, std::string_view request,
                           std::optional<std::int64_t> deadline = std::nullopt) {
  Peer peer;
  const int fd = Connect(sharing.dir_fd(), slot, &peer);
  if (fd < 0) {
    if (peer == Peer::kDead) RemoveIfDead(sharing.dir_fd(), slot);
    return std::nullopt;
  }
  if (!deadline) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &kLookUpLimit, sizeof kLookUpLimit);
  std::optional<std::string> frame;
  if (WriteFrame(fd, request) &&
      (!deadline || ThreadQueue::Current()->AnswerSentUntilReadable(fd, *deadline))) {
    frame = ReadFrame(fd);
  }
  ::close(fd);
  return frame ? ReadAnswer(*frame) : std::nullopt;
}

}  // namespace


HWND SharedHandleBase() { return TheState().handle_base.load(); }

bool IsOtherProgramWindow(HWND hwnd) {
  const HWND base = SharedHandleBase();
  return base != 0 && SlotOf(hwnd) != 0 && SlotOf(hwnd) != SlotOf(base);
}

HWND FindOtherProgramWindow(const char* class_name, const char* caption) {
  const auto sharing = CurrentSharing();
  if (!sharing) return 0;
  ByteWriter request;
  request.Bytes(Request(Kind::kFind, 0));
  request.U8(static_cast<std::uint8_t>((class_name ? 1 : 0) | (caption ? 2 : 0)));
  PutBlock(request, class_name ? class_name : "");
  PutBlock(request, caption ? caption : "");
  for (const unsigned slot : OtherSlots(sharing->dir_fd(), sharing->slot())) {
    const auto answer = Call(*sharing, slot, request.bytes());
    if (answer && answer->ok && SlotOf(static_cast<HWND>(answer->value)) == slot) {
      return static_cast<HWND>(answer->value);
    }
  }
  return 0;
}

bool OtherProgramWindowExists(HWND hwnd) {
  const auto sharing = CurrentSharing();
  if (!sharing) return false;
  const auto answer = Call(*sharing, SlotOf(hwnd), Request(Kind::kExists, hwnd));
  return answer && answer->ok;
}

bool PostToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The platform refuses to post WM_COPYDATA: its bytes live only during a send.
  const auto sharing = CurrentSharing();
  if (!sharing || message == WM_COPYDATA) return false;
  const auto answer = Call(*sharing, SlotOf(hwnd), Request(Kind::kPost, hwnd, message, wParam, lParam));
  return answer && answer->ok;
}

bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t deadline,
                        LRESULT* result) {
  const auto sharing = CurrentSharing();
  if (!sharing) return false;
  const auto* copy = message == WM_COPYDATA ? reinterpret_cast<const COPYDATASTRUCT*>(lParam) : nullptr;
  ByteWriter request;
  request.Bytes(Request(Kind::kSend, hwnd, message, wParam, copy ? 0 : lParam));
  request.U8(copy ? 1 : 0);
  if (copy) {
    request.U64LE(copy->dwData);
    PutBlock(request, std::string_view(static_cast<const char*>(copy->lpData), copy->lpData ? copy->cbData : 0));
  }
  const auto answer = Call(*sharing, SlotOf(hwnd), request.bytes(), deadline);
  if (!answer && GetClock().NowMs() >= deadline) {
    OutputDebugString(Format("SendMessageTimeout: window %08X of another program did not answer message %04X in "
                             "time; the message is withdrawn unless it was begun",
                             static_cast<unsigned>(hwnd), message));
  }
  if (!answer || !answer->ok) return false;
  *result = static_cast<LRESULT>(answer->value);
  return true;
}

std::optional<UINT> SharedMessageNumber(const std::string& upper_name, std::uint32_t first_choice) {
  const auto sharing = CurrentSharing();
  if (!sharing) return std::nullopt;
  if (const std::optional<UINT> known = sharing->KnownNumber(upper_name)) return known;
  const std::optional<UINT> number = TableNumber(sharing->dir_fd(), upper_name, first_choice);
  if (number) sharing->KeepNumber(upper_name, *number);
  return number;
}

namespace {

// What the window table asks while this program shares its windows.
class SharedWindows final : public OtherPrograms {
 public:
  HWND HandleBase() override { return SharedHandleBase(); }
  bool Owns(HWND hwnd) override { return IsOtherProgramWindow(hwnd); }
  HWND Find(const char* class_name, const char* caption) override {
    return FindOtherProgramWindow(class_name, caption);
  }
  bool Exists(HWND hwnd) override { return OtherProgramWindowExists(hwnd); }
  bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    return PostToOtherProgram(hwnd, message, wParam, lParam);
  }
  bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, std::int64_t deadline,
            LRESULT* result) override {
    return SendToOtherProgram(hwnd, message, wParam, lParam, deadline, result);
  }
  std::optional<UINT> MessageNumber(const std::string& upper_name, std::uint32_t first_choice) override {
    return SharedMessageNumber(upper_name, first_choice);
  }
};

// Never destroyed, like the state: a window call may still hold it after
// sharing stops.
SharedWindows& TheSharedWindows() {
  static SharedWindows* shared = new SharedWindows;
  return *shared;
}

}  // namespace

}  // namespace internal

bool ShareWindowsInSandbox() {
  internal::State& state = internal::TheState();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (state.sharing) return true;
  const int dir_fd = internal::OpenFolder();
  if (dir_fd < 0) return false;
  unsigned slot = 0;
  const int listen_fd = internal::TakeSlot(dir_fd, &slot);
  if (listen_fd < 0) {
    ::close(dir_fd);
    return false;
  }
  state.sharing = std::make_shared<internal::Sharing>(dir_fd, listen_fd, slot);
  state.sharing->Start();
  state.handle_base = static_cast<HWND>(slot) << 24;
  internal::SetOtherPrograms(&internal::TheSharedWindows());
  // The slot goes back when the program ends normally; a killed program's
  // slot is removed by whoever meets it next.
  [[maybe_unused]] static const int at_exit = std::atexit([] { StopSharingWindows(); });
  return true;
}

void StopSharingWindows() {
  internal::State& state = internal::TheState();
  std::shared_ptr<internal::Sharing> sharing;
  {
    std::lock_guard<std::mutex> guard(state.mutex);
    internal::SetOtherPrograms(nullptr);
    sharing.swap(state.sharing);
    state.handle_base = 0;
  }
  if (sharing) sharing->Stop();
}

}  // namespace winport
