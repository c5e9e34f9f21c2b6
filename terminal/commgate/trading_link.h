// The communication library's one connection to the trading server.
//
// A hidden window on the thread that made the first call receives the
// socket's notifications; requests are framed and written in order (the
// socket holds what it cannot send yet, also until the connection is made:
// AsyncSocket::SendAll), replies and real-time records are read,
// framed and delivered to the screens' windows from that thread's message
// loop.  Process-wide; every call on that UI thread.
#ifndef TERMINAL_COMMGATE_TRADING_LINK_H_
#define TERMINAL_COMMGATE_TRADING_LINK_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "real_registry.h"
#include "terminal/commgate/tr_records.h"
#include "terminal/commgate/trading_frame.h"
#include "winport/net/socket.h"
#include "winport/ui/window.h"

namespace terminal {

class TradingLink : public winport::Window {
 public:
  static TradingLink& Instance();

  // Frames the request and queues it; false when the link cannot be set up.
  bool Send(const TR_REQUEST_INFO& request);
  RealRegistry& registry() { return registry_; }
  void SetServer(std::string host, std::uint16_t port);
  void Shutdown();

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;

 private:
  struct Pending {
    std::vector<HWND> windows;
    BYTE request_kind = 0;
    BYTE window_id = 0;
    std::string tr_code;
    std::uint32_t caller_tag = 0;
  };
  struct Answer {
    Pending request;
    TrReplyFrame reply;
  };

  TradingLink() = default;
  bool EnsureWindow();
  bool EnsureConnected();
  void LoadServerSetting();
  void OnSocketNotice(long event, int error);
  void ReadAvailable();
  void TakeFrames();
  // Closes the connection; every request still waiting is answered with
  // `reason` and an empty reply.
  void Drop(const std::string& reason);
  void DeliverQueued();
  void Deliver(const Answer& answer);
  void DeliverPush(const RealPushFrame& push);

  std::string host_;
  std::uint16_t port_ = 0;
  bool server_set_ = false;
  std::unique_ptr<winport::AsyncSocket> socket_;
  std::string incoming_;
  std::uint32_t next_request_id_ = 1;
  std::map<std::uint32_t, Pending> pending_;
  // Replies, failures and pushes in arrival order, delivered from the loop.
  std::deque<std::variant<Answer, RealPushFrame>> inbox_;
  RealRegistry registry_;
};

}  // namespace terminal

#endif  // TERMINAL_COMMGATE_TRADING_LINK_H_
