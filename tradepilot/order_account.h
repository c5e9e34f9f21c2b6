// The account an order is sent for.  Orders carry the futures and options
// product code "31" after the account: an 8-character number gets it
// appended, a longer one (already carrying it) is sent as it is.  The
// password is the one the link library saved for the number as sent.  UI
// thread (the link library is read when constructed).
#ifndef TRADEPILOT_ORDER_ACCOUNT_H_
#define TRADEPILOT_ORDER_ACCOUNT_H_

#include <string>
#include <string_view>

namespace tradepilot {

struct OrderAccount {
  // The number as orders send it: "31" after an 8-character number.
  static std::string Number(std::string_view account);

  explicit OrderAccount(std::string_view account);

  std::string number;
  std::string password;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_ACCOUNT_H_
