// The simulated server's order book for the two order inquiries: "pihofidw"
// (every order of today of one account) and "CHEGYUL0" (the account's orders
// with an unfilled quantity).
//
// "pihofidw" arrives as the input list, the 119-byte header ('$', "%010d"
// 8501, "0100", 16 blanks, '0', 0x40, 81 blanks, "%05d" length of the output
// list) and the output list; "CHEGYUL0" as the header (8511), the input list
// and the output list.  Input items are "id 0x7F value" joined by 0x1E;
// output ids are separated by 0x1F.  The desk answers one row per order with
// the asked fields in the asked order (9201 account, 9203 number, 9001 code,
// 302 name, 905 side, 901 price, 900 quantity, 910 filled price, 911 filled
// quantity, 902 unfilled quantity, 904 original number, 913 state, 906 kind;
// another id gets an empty text).  "pihofidw" is answered only with the
// account's password (9202, right-aligned in 8 characters); a body that
// breaks the layout gets no rows and its problems are kept.  The layout is
// read here apart from the screen's builder on purpose.
//
// Every method may be called from any thread; the handlers run on the
// server's thread.
#ifndef SIM_TRADING_ORDER_QUERY_DESK_H_
#define SIM_TRADING_ORDER_QUERY_DESK_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "trading_server.h"

namespace sim {

inline constexpr const char* kOrderCheckTrCode = "pihofidw";
inline constexpr const char* kUnfilledTrCode = "CHEGYUL0";

struct BookedOrder {
  std::string number;
  std::string code;
  std::string name;
  std::string side;            // CP949, e.g. "+매수"
  std::string price;
  std::string quantity;
  std::string filled_price;
  std::string filled_quantity;
  std::string unfilled_quantity;
  std::string original_number;
  std::string state;
  std::string kind;
};

// One inquiry as the desk read it.
struct OrderQueryRead {
  std::string tr_code;
  std::map<std::string, std::string> inputs;  // by id
  std::vector<std::string> output_ids;
};

class OrderQueryDesk : public std::enable_shared_from_this<OrderQueryDesk> {
 public:
  static std::shared_ptr<OrderQueryDesk> Create() { return std::shared_ptr<OrderQueryDesk>(new OrderQueryDesk()); }

  // The handler to register for either TR code; it keeps the desk alive.
  ReplyHandler Handler();

  // The account's orders, and the password "pihofidw" must carry for it.
  void SetOrders(const std::string& account, const std::string& password, std::vector<BookedOrder> orders);
  std::vector<OrderQueryRead> Queries() const;
  std::vector<std::string> Problems() const;

  ScriptedReply Answer(const std::string& tr_code, const std::string& body);

 private:
  OrderQueryDesk() = default;

  struct Account {
    std::string password;
    std::vector<BookedOrder> orders;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Account> book_;
  std::vector<OrderQueryRead> queries_;
  std::vector<std::string> problems_;
};

}  // namespace sim

#endif  // SIM_TRADING_ORDER_QUERY_DESK_H_
