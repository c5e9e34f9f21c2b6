// The balance query TR "JANGO001": one request per account, answered with one
// row per open futures or options balance of that account.
//
// Two screens send it, each with its own BalanceQuery: the forced square
// (kSquareBalanceQuery) and the group-balance page (kGroupBalanceQuery).  They
// differ in the descriptor's option byte and request kind, the input field
// id, the output fields asked for and what the length at body offset 114
// counts.  The body: '$', 8511 as ten digits, "0100", 16 blanks, '0', 0x40,
// 81 blanks, the length as five digits, then the input list (input id, 0x7F,
// account) and the output list (0x1F and each output id).  The query carries
// no password.
//
// A reply row lists its texts in the order of the query's output ids; a row
// holding fewer texts than were asked for is incomplete.  Pure functions; any
// thread may call them.
#ifndef TRADEPILOT_BALANCE_TR_H_
#define TRADEPILOT_BALANCE_TR_H_

#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/commgate/tr_records.h"

namespace tradepilot {

inline constexpr std::string_view kBalanceTrCode = "JANGO001";

struct BalanceQuery {
  winport::BYTE option1 = 0;        // descriptor byte 1
  winport::BYTE request_kind = 0;   // echoed in the reply
  std::string_view input_id;
  std::span<const std::string_view> output_ids;
  bool length_counts_input = false; // the length at 114 covers both lists, not the output list alone
};

namespace balance_field {
inline constexpr std::string_view kAccount = "9201";
inline constexpr std::string_view kCode = "9001";
inline constexpr std::string_view kName = "302";
inline constexpr std::string_view kSide = "946";
inline constexpr std::string_view kAveragePrice = "1142";
inline constexpr std::string_view kCurrentPrice = "10";
inline constexpr std::string_view kProfit = "13000";
inline constexpr std::string_view kProfitRate = "13001";
inline constexpr std::string_view kQuantity = "930";
inline constexpr std::string_view kSquarable = "933";
inline constexpr std::string_view kField931 = "931";
}  // namespace balance_field

inline constexpr std::string_view kSquareBalanceOutputs[] = {
    balance_field::kAccount,     balance_field::kCode,   balance_field::kName,
    balance_field::kSide,        balance_field::kAveragePrice, balance_field::kCurrentPrice,
    balance_field::kProfit,      balance_field::kProfitRate,   balance_field::kQuantity,
    balance_field::kSquarable};
inline constexpr std::string_view kGroupBalanceOutputs[] = {
    balance_field::kAccount,    balance_field::kCode,     balance_field::kName,
    balance_field::kSide,       balance_field::kCurrentPrice, balance_field::kProfit,
    balance_field::kProfitRate, balance_field::kQuantity, balance_field::kSquarable,
    balance_field::kField931};

inline constexpr BalanceQuery kSquareBalanceQuery{0x80, 3, "9001", kSquareBalanceOutputs, false};
inline constexpr BalanceQuery kGroupBalanceQuery{1, 1, "9201", kGroupBalanceOutputs, true};

// An account as the balance query and the orders send it: every '-' removed,
// then "31" appended when exactly 8 characters remain.
std::string BalanceAccount(std::string_view account);

// Header and lists with a zero byte after them (the body length does not
// count the zero).  `account` is taken as given; pass BalanceAccount's.
std::string BuildBalanceBody(const BalanceQuery& query, std::string_view account);
// The whole descriptor for one account, replies to `window`.
std::unique_ptr<terminal::TR_REQUEST_INFO> BuildBalanceRequest(winport::HWND window, winport::BYTE window_id,
                                                               const BalanceQuery& query, std::string_view account);

struct BalanceRow {
  bool complete = false;  // every output field came
  std::map<std::string, std::string, std::less<>> fields;  // by output id

  // The text of output field `id` ("" when it did not come).
  std::string Field(std::string_view id) const;
};

// The reply's rows in order, each named by the query's output ids.
std::vector<BalanceRow> ReadBalanceRows(const terminal::TR_REPLY_INFO& reply, const BalanceQuery& query);

}  // namespace tradepilot

#endif  // TRADEPILOT_BALANCE_TR_H_
