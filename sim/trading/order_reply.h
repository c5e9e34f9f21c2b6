// The simulated server's order desk for the order TR "pibofwng".
//
// It reads the request body as the screen lays it out (254-byte header, then
// 95-byte ready-order records, the body sized 254 + 138 x n with a zero
// tail), checks every field's format, and answers with the reply block:
// 250-byte header (error flag at 165), the count, and one 138-byte record per
// order with the key, a new order number, the error code, the result flag and
// a message.  A modify or cancel without an original order number is
// refused by its record's flag; a cancel may carry quantity 0.  A request
// that breaks the layout is refused whole and its
// problems are kept for the test that sent it (Problems()).  Tests can make
// the next reply refuse every order, refuse single keys, or hold fewer
// records than its count says.  Delays and lost or cut replies are the
// server's own faults (TradingServer::DelayNextReply and friends).  The
// layout is read and written here apart from the screen's codec on purpose,
// so a fault in one is not mirrored in the other.
//
// Every method may be called from any thread; the handler runs on the
// server's thread.
#ifndef SIM_TRADING_ORDER_REPLY_H_
#define SIM_TRADING_ORDER_REPLY_H_

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "trading_server.h"

namespace sim {

inline constexpr const char* kOrderTrCode = "pibofwng";

// One order as the desk read it from a request.
struct ReceivedOrder {
  int key = 0;
  char action = 0;
  std::string account;
  std::string code;
  char price_type = 0;
  int price_hundredths = 0;
  int quantity = 0;
  std::string media_code;
  int original_order = 0;
  std::string order_number;  // what the desk answered ("" when refused)
};

class OrderDesk : public std::enable_shared_from_this<OrderDesk> {
 public:
  static std::shared_ptr<OrderDesk> Create() { return std::shared_ptr<OrderDesk>(new OrderDesk()); }

  // The handler to register for kOrderTrCode; it keeps the desk alive.
  ReplyHandler Handler();

  // What the next reply does (each applies once).
  void RefuseNextReply();                 // error flag '1': every order refused
  void RefuseKey(int key);                // that record refused by its own flag
  void ShortenNextReply(std::size_t kept);  // the count says all, only `kept` records follow

  std::vector<ReceivedOrder> Orders() const;
  std::vector<std::string> Problems() const;
  std::size_t RequestCount() const;

  // Pure: the reply to one request body (used by the handler).
  ScriptedReply Answer(const std::string& body);

 private:
  OrderDesk() = default;

  mutable std::mutex mutex_;
  int next_number_ = 1000;
  bool refuse_next_ = false;
  std::set<int> refused_keys_;
  std::size_t short_kept_ = 0;
  bool short_next_ = false;
  std::vector<ReceivedOrder> orders_;
  std::vector<std::string> problems_;
  std::size_t requests_ = 0;
};

// A reply block written field by field (also for tests of the screen).
std::string OrderReplyRecord(int key, const std::string& order_number, const std::string& error_code, bool refused,
                             const std::string& message);
std::string OrderReplyBlock(bool all_refused, std::size_t declared_count, const std::vector<std::string>& records);

}  // namespace sim

#endif  // SIM_TRADING_ORDER_REPLY_H_
