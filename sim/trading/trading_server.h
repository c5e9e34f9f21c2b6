// The simulated trading server: the peer of the terminal's communication
// library, on an ephemeral port of 127.0.0.1.
//
// It answers every TR request with the reply scripted for its TR code (or the
// default reply: accepted, no rows; its own desks answer the order, consent,
// balance and quote TRs until a test replaces them), records every request it
// receives, can
// push real-time records to every connected client, and can be told to delay,
// drop, cut short or refuse its next reply.  Delays run on winport's clock, so
// a test with a manual clock moves them on by advancing it.
//
// The server's sockets and reply handlers run on a thread of its own from
// construction to destruction (sim_common::LoopbackPeer).  Every public
// method may be called from any thread.
#ifndef SIM_TRADING_TRADING_SERVER_H_
#define SIM_TRADING_TRADING_SERVER_H_

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "sim_common/loopback_peer.h"
#include "terminal/commgate/trading_frame.h"

namespace sim {

struct ScriptedReply {
  terminal::TextRows rows;
  std::string message;               // CP949; "" sends no message text
  std::string message_code = "0000";
  bool refused = false;
};

// Builds the reply of one request.
using ReplyHandler = std::function<ScriptedReply(const terminal::TrRequestFrame&)>;

class TradingServer {
 public:
  // Listens on 127.0.0.1:`port` (0: an ephemeral port).  Check ok().
  explicit TradingServer(std::uint16_t port = 0);
  TradingServer(const TradingServer&) = delete;
  TradingServer& operator=(const TradingServer&) = delete;

  // Bound and listening (listening() is the same question).
  bool ok() const { return peer_.ok(); }
  bool listening() const { return peer_.ok(); }
  std::uint16_t port() const { return peer_.port(); }
  // Why the server does not listen.
  std::string error() const { return peer_.error(); }

  void SetReply(const std::string& tr_code, ScriptedReply reply);
  void SetHandler(const std::string& tr_code, ReplyHandler handler);
  void SetDefaultReply(ScriptedReply reply);

  // What happens to the next reply (of any TR); each applies once.
  void DelayNextReply(std::int64_t ms);        // on winport's clock
  void DropNextReply();                        // never sent
  void CutShortNextReply(std::size_t bytes);   // only `bytes` of its frame, then the connection closes
  void RefuseNextReply(std::string message);   // refused with that text

  // Sends a real-time record to every connected client.
  void Push(const terminal::RealPushFrame& push);

  std::vector<terminal::TrRequestFrame> Requests() const;
  // Waits (real time, at most `timeout_ms`) until `count` requests arrived or
  // `count` clients are connected.
  bool WaitForRequests(std::size_t count, int timeout_ms) const;
  bool WaitForClients(std::size_t count, int timeout_ms) const;

 private:
  enum class Fault { kNone, kDelay, kDrop, kCutShort, kRefuse };

  // The server's thread.
  void OnBytes(int connection, std::span<const std::uint8_t> bytes);
  void Answer(int connection, const terminal::TrRequestFrame& request);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, ReplyHandler> handlers_;
  ReplyHandler default_handler_;
  Fault fault_ = Fault::kNone;
  std::int64_t fault_delay_ms_ = 0;
  std::size_t fault_bytes_ = 0;
  std::string fault_message_;
  std::vector<terminal::TrRequestFrame> requests_;

  std::map<int, std::string> incoming_;  // the server's thread: bytes not yet a whole frame
  sim_common::LoopbackPeer peer_;        // last: its thread ends before the rest goes
};

}  // namespace sim

#endif  // SIM_TRADING_TRADING_SERVER_H_
