// The simulated server's balances: the answer to the balance query TR
// "JANGO001".
//
// The desk holds a book of open balances per account (as the query sends it,
// ten digits).  It reads a query as the screens lay it out ('$', "%010d" 8511,
// "0100", 16 blanks, '0', 0x40, 81 blanks, "%05d" length at 114, then the
// input id, 0x7F and the account, then 0x1F and each output id), checks the
// length against either of the two rules the senders use, and answers one
// row per balance of the account with the requested fields in the requested
// order (9201 account, 9001 code, 302 name, 946 side, 1142 average price, 10
// current price, 13000 profit, 13001 profit rate, 930 quantity, 933
// squarable, 931 the last field of the group page; an id it does not know
// gets an empty text).  A query that breaks the layout is answered with no
// rows and its problems are kept (Problems()).  The layout is read here apart
// from the screen's builder on purpose.
//
// Every method may be called from any thread; the handler runs on the
// server's thread.
#ifndef SIM_TRADING_BALANCE_DESK_H_
#define SIM_TRADING_BALANCE_DESK_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "trading_server.h"

namespace sim {

inline constexpr const char* kBalanceTrCode = "JANGO001";

struct Balance {
  std::string code;
  std::string name;
  std::string side;           // "매도" or "매수" (CP949), as the server pads it
  std::string average_price;
  std::string current_price;
  std::string profit;
  std::string profit_rate;
  std::string quantity;
  std::string squarable;
  std::string field931;
};

// One query as the desk read it.
struct BalanceQueryRead {
  std::string input_id;
  std::string account;
  std::vector<std::string> output_ids;
};

class BalanceDesk : public std::enable_shared_from_this<BalanceDesk> {
 public:
  static std::shared_ptr<BalanceDesk> Create() { return std::shared_ptr<BalanceDesk>(new BalanceDesk()); }

  // The handler to register for kBalanceTrCode; it keeps the desk alive.
  ReplyHandler Handler();

  void SetBalances(const std::string& account, std::vector<Balance> balances);
  std::vector<BalanceQueryRead> Queries() const;
  std::vector<std::string> Problems() const;

  // Pure apart from the book: the reply to one request body.
  ScriptedReply Answer(const std::string& body);

 private:
  BalanceDesk() = default;

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<Balance>> book_;
  std::vector<BalanceQueryRead> queries_;
  std::vector<std::string> problems_;
};

}  // namespace sim

#endif  // SIM_TRADING_BALANCE_DESK_H_
