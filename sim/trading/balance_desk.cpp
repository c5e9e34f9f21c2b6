/*
 * Answer checks a query at fixed offsets, splits the rest at its mark bytes and builds one row per
 * balance of the account. Parsing works on local data; the mutex is taken afterwards, to log the
 * query and read the book, and it also covers SetBalances and the two getters. Each query is
 * logged, even a broken one, but only a query without problems can get rows.
 */
#include "balance_desk.h"

#include "desk_text.h"
#include "winport/base/text.h"

namespace sim {

namespace {

constexpr std::size_t kHeaderSize = 119;
constexpr char kValueMark = 0x7F;
constexpr char kFieldMark = 0x1F;

std::string FieldOf(const std::string& account, const Balance& b, const std::string& id) {
  // Pointers spare copying all the texts for one lookup; they stay valid because the account and
  // balance outlive the call. An unknown id yields an empty text, so later fields keep their place
  // in the row.
  const std::map<std::string, const std::string*> by_id = {
      {"9201", &account},        {"9001", &b.code},          {"302", &b.name},        {"946", &b.side},
      {"1142", &b.average_price}, {"10", &b.current_price},  {"13000", &b.profit},    {"13001", &b.profit_rate},
      {"930", &b.quantity},      {"933", &b.squarable},      {"931", &b.field931}};
  const auto found = by_id.find(id);
  return found == by_id.end() ? std::string() : *found->second;
}

}  // namespace

ReplyHandler BalanceDesk::Handler() {
  // The captured shared pointer keeps the desk alive as long as the handler. shared_from_this
  // needs a desk already owned by one, which Create ensures.
  return [self = shared_from_this()](const terminal::TrRequestFrame& request) { return self->Answer(request.body); };
}

void BalanceDesk::SetBalances(const std::string& account, std::vector<Balance> balances) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces the account's whole list; nothing is merged.
  book_[account] = std::move(balances);
}

std::vector<BalanceQueryRead> BalanceDesk::Queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, so the caller can read it while new queries come in.
  return queries_;
}

std::vector<std::string> BalanceDesk::Problems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problems_;
}

ScriptedReply BalanceDesk::Answer(const std::string& body) {
  std::vector<std::string> problems;
  // Problems are collected rather than ending the parse, so one query can report several.
  const auto problem = [&](std::string what) { problems.push_back(std::move(what)); };
  const std::string_view data(body);
  BalanceQueryRead query;
  // The fixed offsets below need all 119 bytes, the length field at 114 plus its 5 digits; substr
  // throws when it starts past the end.
  if (data.size() < kHeaderSize) {
    problem("body shorter than its header");
  } else {
    if (data.substr(0, 15) != "$0000008511" "0100") problem("head [" + std::string(data.substr(0, 15)) + "]");
    if (data.substr(15, 16).find_first_not_of(' ') != std::string_view::npos) problem("blanks 15-30");
    if (data.substr(31, 2) != "0\x40") problem("bytes 31-32");
    if (data.substr(33, 81).find_first_not_of(' ') != std::string_view::npos) problem("blanks 33-113");
    const std::string_view length = data.substr(114, 5);
    const std::string_view lists = data.substr(kHeaderSize);
    const std::size_t input_end = lists.find(kFieldMark);
    // Without a 0x1F, input_end is npos and the input takes everything that is left.
    const std::string_view input = lists.substr(0, input_end);
    const std::size_t value_mark = input.find(kValueMark);
    if (value_mark == std::string_view::npos) {
      problem("no input value");
    } else {
      query.input_id = input.substr(0, value_mark);
      query.account = input.substr(value_mark + 1);
    }
    if (input_end != std::string_view::npos) {
      // Starting one past the first mark keeps an empty id from appearing at the front of the
      // list.
      query.output_ids = Split(lists.substr(input_end + 1), kFieldMark);
    }
    // The forced square counts the output list alone, the group page both lists.
    const std::size_t output_size = lists.size() - input.size();
    const auto declared = static_cast<std::size_t>(winport::ToInt(length));
    if (!AllDigits(length) || (declared != output_size && declared != lists.size())) problem("length");
    if (query.input_id != "9001" && query.input_id != "9201") problem("input id [" + query.input_id + "]");
    if (query.output_ids.empty()) problem("no output ids");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  queries_.push_back(query);
  problems_.insert(problems_.end(), problems.begin(), problems.end());
  ScriptedReply reply;
  // A broken query and an unknown account both return the reply as constructed, with no rows
  // added; Problems() tells them apart.
  if (!problems.empty()) return reply;
  const auto found = book_.find(query.account);
  if (found == book_.end()) return reply;
  for (const Balance& balance : found->second) {
    std::vector<std::string> row;
    // Fields follow the query's order, and an id asked for twice appears twice.
    for (const std::string& id : query.output_ids) row.push_back(FieldOf(query.account, balance, id));
    reply.rows.push_back(std::move(row));
  }
  return reply;
}

}  // namespace sim
