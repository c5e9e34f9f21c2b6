/*
 * Completes an account number and reads its saved password.
 */
#include "order_account.h"

#include "terminal/linkboard/linkboard.h"

namespace tradepilot {

namespace {

constexpr std::size_t kBareAccountSize = 8;
constexpr std::string_view kFuturesProductCode = "31";

}  // namespace

std::string OrderAccount::Number(std::string_view account) {
  std::string number(account);
  if (number.size() == kBareAccountSize) number += kFuturesProductCode;
  return number;
}

// number is declared before password, so it is initialised first and the lookup uses the completed
// number.
OrderAccount::OrderAccount(std::string_view account)
    : number(Number(account)), password(terminal::VQLink_GetAccountSavePassword(number)) {}

}  // namespace tradepilot
