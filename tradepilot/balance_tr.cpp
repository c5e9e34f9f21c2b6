/*
 * Builds the balance inquiry and turns its reply into rows that can be read by field id.
 * BuildBalanceRequest wraps the body from BuildBalanceBody in a descriptor. ReadBalanceRows must
 * be given the same BalanceQuery as the request, because texts are matched to ids by position
 * alone. No state is kept between calls.
 */
#include "balance_tr.h"

#include "order_account.h"
#include "terminal/userstore/account_data.h"
#include "tr_request_builder.h"

namespace tradepilot {

namespace {

constexpr int kQueryNumber = 8511;

}  // namespace

std::string BalanceAccount(std::string_view account) {
  return OrderAccount::Number(terminal::AccountWithoutDashes(account));
}

std::string BuildBalanceBody(const BalanceQuery& query, std::string_view account) {
  std::string input(query.input_id);
  input += kValueMark;
  input += account;
  std::string output;
  for (std::string_view id : query.output_ids) {
    output += kFieldMark;
    output += id;
  }
  // With a ten-character account the group query counts 15 bytes of input (4 + 1 + 10) and 45 of
  // output, so 60; the square query sends 46, its output list alone.
  const std::size_t length = output.size() + (query.length_counts_input ? input.size() : 0);
  std::string body = QueryHeader(kQueryNumber, length);
  body += input;
  body += output;
  body += '\0';
  return body;
}

std::unique_ptr<terminal::TR_REQUEST_INFO> BuildBalanceRequest(winport::HWND window, winport::BYTE window_id,
                                                               const BalanceQuery& query, std::string_view account) {
  return NewTrRequest(TrHead{.request_type = terminal::kRequestTypeInquiry,
                             .options = {query.option1, 2, 0},
                             .window_id = window_id,
                             .request_kind = query.request_kind,
                             .tr_code = kBalanceTrCode},
                      window, BuildBalanceBody(query, account));
}

std::string BalanceRow::Field(std::string_view id) const {
  const auto found = fields.find(id);
  return found == fields.end() ? std::string() : found->second;
}

std::vector<BalanceRow> ReadBalanceRows(const terminal::TR_REPLY_INFO& reply, const BalanceQuery& query) {
  std::vector<BalanceRow> rows;
  rows.reserve(reply.rows.size());
  for (const std::vector<std::string>& texts : reply.rows) {
    BalanceRow& row = rows.emplace_back();
    row.complete = texts.size() >= query.output_ids.size();
    for (std::size_t i = 0; i < texts.size() && i < query.output_ids.size(); ++i) {
      // Texts beyond the asked ids are dropped, and ids without a text get no entry, so Field
      // gives "" for them.
      row.fields.emplace(std::string(query.output_ids[i]), texts[i]);
    }
  }
  return rows;
}

}  // namespace tradepilot
