// Opens the quick-order dialogs with an arbitrary 176-byte record, as a
// screen does, and presses the order button.  Byte 0 picks the dialog (low
// two bits) and whether the record keeps its own window handle (bit 2; else
// the caller's window is put in); then comes the record, and the rest is the
// password.  Fields that cannot be sent are refused in the dialog; an order
// that goes out is answered (the trading server refuses the connection) with
// a result record to the record's window, from the dialog's own window and of
// its action, which never carries the password.  The caller then closes the
// dialog (or closes it unsent), and it must go.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "fuzz_sandbox.h"
#include "terminal/commgate/commgate.h"
#include "terminal/messages.h"
#include "terminal/utilbox/quick_order.h"
#include "terminal/utilbox/quick_order_dialog.h"
#include "winport/ui/message_loop.h"

namespace {

using winport::LPARAM;
using winport::LRESULT;
using winport::UINT;
using winport::WPARAM;

// A loopback port that is bound but never listens, so a connection to it is
// refused at once; the socket stays open so no one else takes the port.
std::uint16_t RefusingPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::abort();
  }
  return ntohs(address.sin_port);
}

// Presses the order button of every dialog shown and notes what became of it.
class OrderingResponder : public fuzzing::SilentResponder {
 public:
  void OnModalDialog(winport::Dialog& dialog) override {
    auto& order = dynamic_cast<terminal::QuickOrderDlg&>(dialog);
    dialog_window = dialog.hwnd();
    dialog.ClickButton(winport::IDOK);
    sent = order.sent();
  }
  winport::HWND dialog_window = 0;
  bool sent = false;
};

// The screen: keeps the result and closes the dialog, as a screen does.
class Caller : public winport::Window {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != terminal::UM_QUICKORDER_RESULT) return Window::WindowProc(message, wParam, lParam);
    const auto* bytes = reinterpret_cast<const winport::BYTE*>(lParam);
    result = terminal::DecodeJumunWndInfo(std::span<const winport::BYTE>(bytes, terminal::kJumunWndInfoSize));
    if (!result) std::abort();
    winport::SendMessage(result->hWnd, winport::WM_DESTROY);
    return 1;
  }
  std::optional<terminal::tagFU_JUMUN_WND_INFO> result;
};

struct Screen {
  Screen() {
    fuzzing::UseFuzzSandbox();
    winport::SetResponder(responder);
    terminal::CommSetServer("127.0.0.1", RefusingPort());
    if (!caller.Create("FuzzScreen", "", 0, winport::RECT{})) std::abort();
  }
  std::shared_ptr<OrderingResponder> responder = std::make_shared<OrderingResponder>();
  Caller caller;
};

using OpenDialog = int (*)(int, const winport::BYTE*, const char*);
constexpr OpenDialog kOpen[] = {terminal::vqdlg_FuBuyOrderDlg, terminal::vqdlg_FuSellJumunDlg,
                                terminal::vqdlg_FuUpdateOrderDlg, terminal::vqdlg_FuCancelOrderDlg};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 + terminal::kJumunWndInfoSize) return 0;
  static Screen* screen = new Screen;
  const auto action = static_cast<terminal::QuickOrderAction>(data[0] & 3);
  terminal::JumunWndInfoBytes record;
  std::copy_n(data + 1, record.size(), record.begin());
  if ((data[0] & 4) == 0) {
    const winport::HWND caller = screen->caller.hwnd();
    for (std::size_t i = 0; i < 4; ++i) record[i] = static_cast<winport::BYTE>(caller >> (8 * i));
  }
  const std::string password(reinterpret_cast<const char*>(data + 1 + record.size()), size - 1 - record.size());
  OrderingResponder& responder = *screen->responder;
  responder.dialog_window = 0;
  responder.sent = false;
  screen->caller.result.reset();

  if (kOpen[action](0x4000, record.data(), password.c_str()) != 1) {
    if (responder.dialog_window != 0) std::abort();
    return 0;
  }
  const winport::HWND dialog = responder.dialog_window;
  if (dialog == 0) std::abort();
  const bool to_caller = terminal::DecodeJumunWndInfo(record)->hWnd == screen->caller.hwnd();
  if (responder.sent && to_caller) {
    if (!winport::PumpUntil([&] { return screen->caller.result.has_value(); }, 10000)) std::abort();
    const terminal::tagFU_JUMUN_WND_INFO& result = *screen->caller.result;
    if (result.hWnd != dialog || result.nKind != action || !result.password.empty()) std::abort();
  } else {
    winport::SendMessage(dialog, winport::WM_DESTROY);
  }
  winport::PumpUntil([&] { return !winport::IsWindow(dialog); }, 10000);
  if (winport::IsWindow(dialog)) std::abort();
  return 0;
}
