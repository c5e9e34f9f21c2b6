// A screen in a process of its own, for the test that kills it: in the
// sandbox it inherits (prepared by the test: terminal, strategy "tt" of a
// group, saved passwords, agreement), it starts the screen, turns sending on,
// fires one fill of "tt" and handles its messages until it is killed (or
// a minute has passed).
// Argument: the port of the simulated trading server on 127.0.0.1.
#include <cstdlib>

#include "screen_exports.h"
#include "terminal/commgate/commgate.h"
#include "terminal/linkboard/linkboard.h"
#include "tradepilot_view.h"
#include "winport/ui/message_loop.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  terminal::SetRunTimePath("C:\\Terminal");
  terminal::CommSetServer("127.0.0.1", static_cast<std::uint16_t>(std::atoi(argv[1])));
  winport::Window frame;
  winport::Window screen;
  frame.Create("VQRunFrame", "frame", 0, winport::RECT{0, 0, 100, 100});
  screen.Create("VQScreen", "", winport::WS_CHILD, winport::RECT{0, 0, 800, 600}, frame.hwnd(), 1);
  winport::Window* host = nullptr;
  winport::Window* created = nullptr;
  CreateScreen(&host, &created, &screen, "", 0, "", 0);
  auto* view = dynamic_cast<tradepilot::TradepilotView*>(created);
  if (!view) return 3;
  view->send_button().UserClick();
  terminal::FilledOrderSignal signal;
  signal.symbol = "/KS9Z";
  signal.order_type = "LE";
  signal.order = "Buy 1 at Market";
  signal.fill_price = 25635;
  signal.system = "tt";
  view->order_control().FireFilledOrder(signal);
  // Killed long before this; a test that died first leaves no child behind.
  constexpr winport::DWORD kLifetimeMs = 60000;
  winport::PumpUntil([] { return false; }, kLifetimeMs);
  return 0;
}
