/*
 * Parses the two inquiry layouts into one input map and one list of output ids, then answers rows
 * from the account's booked orders. Answer splits the body according to the TR code, checks the
 * header and records the query before it looks up the account. Parsing works on local values; the
 * lock covers the book and the two logs. SetOrders must have run for an account before its
 * inquiries can get rows.
 */
#include "order_query_desk.h"

#include <string_view>

#include "desk_text.h"
#include "winport/base/text.h"

namespace sim {

namespace {

constexpr std::size_t kHeaderSize = 119;
constexpr char kValueMark = 0x7F;
constexpr char kItemMark = 0x1E;
constexpr char kFieldMark = 0x1F;

// The map holds pointers into the arguments, so it is built anew per call and just the found text
// is copied.
std::string FieldOf(const std::string& account, const BookedOrder& o, const std::string& id) {
  const std::map<std::string, const std::string*> by_id = {
      {"9201", &account},        {"9203", &o.number},         {"9001", &o.code},
      {"302", &o.name},          {"905", &o.side},            {"901", &o.price},
      {"900", &o.quantity},      {"910", &o.filled_price},    {"911", &o.filled_quantity},
      {"902", &o.unfilled_quantity}, {"904", &o.original_number}, {"913", &o.state},
      {"906", &o.kind}};
  const auto found = by_id.find(id);
  return found == by_id.end() ? std::string() : *found->second;
}

// Checks the 119-byte header at the start of `header`; "" when it is sound.
std::string HeaderProblem(std::string_view header, std::string_view number, std::size_t output_size) {
  // This check must come first: substr throws when its offset lies past the end.
  if (header.size() < kHeaderSize) return "body shorter than its header";
  if (header.substr(0, 15) != std::string("$000000") + std::string(number) + "0100") return "head";
  if (header.substr(15, 16).find_first_not_of(' ') != std::string_view::npos) return "blanks 15-30";
  if (header.substr(31, 2) != "0\x40") return "bytes 31-32";
  if (header.substr(33, 81).find_first_not_of(' ') != std::string_view::npos) return "blanks 33-113";
  if (winport::ToInt(header.substr(114, 5)) != static_cast<int>(output_size)) return "length";
  return "";
}

}  // namespace

ReplyHandler OrderQueryDesk::Handler() {
  return [self = shared_from_this()](const terminal::TrRequestFrame& request) {
    return self->Answer(request.tr_code, request.body);
  };
}

void OrderQueryDesk::SetOrders(const std::string& account, const std::string& password,
                               std::vector<BookedOrder> orders) {
  std::lock_guard<std::mutex> lock(mutex_);
  book_[account] = Account{password, std::move(orders)};
}

std::vector<OrderQueryRead> OrderQueryDesk::Queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queries_;
}

std::vector<std::string> OrderQueryDesk::Problems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problems_;
}

ScriptedReply OrderQueryDesk::Answer(const std::string& tr_code, const std::string& body) {
  OrderQueryRead query{tr_code, {}, {}};
  std::string problem;
  std::string_view input;
  std::string_view output;
  const std::string_view data(body);
  if (tr_code == kOrderCheckTrCode) {
    // The input comes first: its end is where a header whose length fits the rest begins.
    problem = "no header";
    // A '$' inside an input value fails the header check and the search goes on. With 20 input
    // bytes and a 15-byte output list the body has 154 bytes: at is 20, rest is 154 - 20 - 119 =
    // 15, and the header must say 00015.
    for (std::size_t at = data.find('$'); at != std::string_view::npos; at = data.find('$', at + 1)) {
      if (data.size() < at + kHeaderSize) break;
      const std::size_t rest = data.size() - at - kHeaderSize;
      if (HeaderProblem(data.substr(at), "8501", rest).empty()) {
        input = data.substr(0, at);
        output = data.substr(at + kHeaderSize);
        problem.clear();
        break;
      }
    }
  } else if (data.size() < kHeaderSize) {
    problem = "body shorter than its header";
  } else {
    const std::size_t output_at = data.find(kFieldMark, kHeaderSize);
    input = data.substr(kHeaderSize, output_at == std::string_view::npos ? data.npos : output_at - kHeaderSize);
    output = output_at == std::string_view::npos ? std::string_view() : data.substr(output_at + 1);
    // Here the declared length also counts the 0x1F before the list: a 9-byte list needs 00010.
    problem = HeaderProblem(data, "8511", output.size() + 1);
  }
  if (problem.empty()) {
    // An empty input list still yields one empty item, which has no 0x7F and so is a problem.
    for (const std::string& item : Split(input, kItemMark)) {
      const std::size_t mark = item.find(kValueMark);
      if (mark == std::string::npos) {
        problem = "input item without value";
        break;
      }
      query.inputs[item.substr(0, mark)] = item.substr(mark + 1);
    }
    query.output_ids = Split(output, kFieldMark);
    // A closing 0x1F leaves an empty last piece, which is no id.
    if (!query.output_ids.empty() && query.output_ids.back().empty()) query.output_ids.pop_back();
    if (query.output_ids.empty()) problem = "no output ids";
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Stored before the lookup below, where operator[] adds an empty 9201 to the local map if the
  // request had none.
  queries_.push_back(query);
  if (!problem.empty()) problems_.push_back(tr_code + ": " + problem);
  ScriptedReply reply;
  const auto account = book_.find(query.inputs["9201"]);
  // An unknown account gets the same empty reply as a malformed body, but notes no problem.
  if (!problem.empty() || account == book_.end()) return reply;
  if (tr_code == kOrderCheckTrCode && winport::TrimView(query.inputs["9202"]) != account->second.password) {
    problems_.push_back(tr_code + ": password");
    return ScriptedReply{{}, winport::cp949(u8"비밀번호가 틀립니다."), "9999", true};
  }
  for (const BookedOrder& order : account->second.orders) {
    if (tr_code == kUnfilledTrCode && winport::ToInt(order.unfilled_quantity) == 0) continue;
    std::vector<std::string> row;
    // An unknown id still adds an empty text, so later fields keep their places.
    for (const std::string& id : query.output_ids) row.push_back(FieldOf(account->first, order, id));
    reply.rows.push_back(std::move(row));
  }
  return reply;
}

}  // namespace sim
