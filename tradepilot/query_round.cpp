/*
 * Passes the replies and messages that reach a hidden child window on to the page's handlers while
 * the round is active. Begin makes the window and starts the timer, Rearm restarts it between
 * requests, and End or the timer clears the active flag, after which late arrivals are swallowed.
 */
#include "query_round.h"

#include "terminal/messages.h"
#include "winport/ui/message_loop.h"

namespace tradepilot {

namespace {
constexpr std::uintptr_t kTimeoutTimer = 1;
}  // namespace

class QueryRound::Receiver : public winport::Window {
 public:
  explicit Receiver(const Handlers& handlers) : handlers_(handlers) {}
  ~Receiver() override {
    if (hwnd()) winport::DestroyWindow(hwnd());
  }

  // Setting a timer under an id the window already uses replaces it, so a second Arm starts the
  // full 30000 ms again.
  void Arm() { winport::SetTimer(hwnd(), kTimeoutTimer, kTimeoutMs); }
  void Stop() {
    active_ = false;
    winport::KillTimer(hwnd(), kTimeoutTimer);
  }
  bool active() const { return active_; }

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override {
    switch (message) {
      case terminal::UM_TRDATA:
        if (active_) handlers_.reply(wParam, reinterpret_cast<const terminal::TR_REPLY_INFO*>(lParam));
        return 0;
      case terminal::UM_TRMSG:
        if (active_ && handlers_.message) handlers_.message(reinterpret_cast<const terminal::TR_MSG_INFO*>(lParam));
        return 0;
      case winport::WM_TIMER:
        if (wParam == kTimeoutTimer && active_) {
          // Stopped first, so the page's handler already finds active() false.
          Stop();
          handlers_.timeout();
        }
        return 0;
      default:
        return Window::WindowProc(message, wParam, lParam);
    }
  }

 private:
  const Handlers& handlers_;
  bool active_ = true;
};

QueryRound::QueryRound(Handlers handlers) : handlers_(std::move(handlers)) {}

QueryRound::~QueryRound() = default;

winport::HWND QueryRound::Begin(winport::HWND page) {
  receiver_ = std::make_unique<Receiver>(handlers_);
  if (!receiver_->Create("QueryRound", "", winport::WS_CHILD, winport::RECT{0, 0, 0, 0}, page)) {
    // A Receiver is active from construction, so one without a window must go or active() would
    // report a round.
    receiver_.reset();
    return 0;
  }
  receiver_->Arm();
  return receiver_->hwnd();
}

void QueryRound::Rearm() {
  if (active()) receiver_->Arm();
}

void QueryRound::End() {
  if (receiver_) receiver_->Stop();
}

bool QueryRound::active() const { return receiver_ && receiver_->active(); }

}  // namespace tradepilot
