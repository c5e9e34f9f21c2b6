/*
 * Answers quote snapshots from a book of quotes and builds real-time frames for quotes and order
 * notices. Answer collects what is wrong with the body in a local list, then takes the lock to log
 * the request and look up its codes. SetQuote fills that book, so it must run for a code before a
 * request can get its row. The two push builders use no desk state and place texts at fixed field
 * positions.
 */
#include "quote_desk.h"

#include <algorithm>

#include "desk_text.h"
#include "terminal/commgate/tr_records.h"
#include "winport/base/text.h"

namespace sim {

namespace {

constexpr std::size_t kHeaderSize = 119;
constexpr char kCodeMark = 0x7F;
constexpr char kFieldMark = 0x1F;
// The order counts: a request must list these ids exactly so, and the answered rows follow it.
const char* const kFields[] = {"9001", "302", "10", "41", "42", "43", "44", "45", "51", "52", "53", "54", "55"};

}  // namespace

ReplyHandler QuoteDesk::Handler() {
  return [self = shared_from_this()](const terminal::TrRequestFrame& request) { return self->Answer(request.body); };
}

void QuoteDesk::SetQuote(const std::string& code, Quote quote) {
  std::lock_guard<std::mutex> lock(mutex_);
  book_[code] = std::move(quote);
}

std::vector<std::vector<std::string>> QuoteDesk::RequestedCodes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requested_;
}

std::vector<std::string> QuoteDesk::Problems() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problems_;
}

ScriptedReply QuoteDesk::Answer(const std::string& body) {
  std::vector<std::string> problems;
  const auto problem = [&](std::string what) { problems.push_back(std::move(what)); };
  const std::string_view data(body);
  std::vector<std::string> codes;
  if (data.size() < kHeaderSize) {
    problem("body shorter than its header");
  } else {
    if (data.substr(0, 11) != "$0000002001") problem("head [" + std::string(data.substr(0, 11)) + "]");
    if (data.substr(15, 99).find_first_not_of(' ') != std::string_view::npos) problem("blanks 15-113");
    const std::string_view count = data.substr(11, 4);
    const std::string_view length = data.substr(114, 5);
    if (!AllDigits(count) || !AllDigits(length)) problem("count or length not digits");
    const std::string_view query = data.substr(kHeaderSize);
    if (query.size() != static_cast<std::size_t>(winport::ToInt(length))) problem("query length");
    // Split returns at least one piece, so front() is valid even for an empty query. With two
    // six-character codes the first part takes 18 bytes and the 13 fields with their marks 42, so
    // the header must carry count 0002 and length 00060.
    std::vector<std::string> parts = Split(query, kFieldMark);
    std::vector<std::string> head = Split(parts.front(), kCodeMark);
    if (head.front() != "9001") problem("query start [" + head.front() + "]");
    codes.assign(head.begin() + 1, head.end());
    if (codes.size() != static_cast<std::size_t>(winport::ToInt(count))) problem("code count");
    parts.erase(parts.begin());
    // The four-iterator form also compares the lengths, so a missing or extra field fails.
    if (!std::equal(parts.begin(), parts.end(), std::begin(kFields), std::end(kFields))) problem("field list");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged even when malformed; a body shorter than its header adds an empty list.
  requested_.push_back(codes);
  problems_.insert(problems_.end(), problems.begin(), problems.end());
  ScriptedReply reply;
  if (!problems.empty()) return reply;
  for (const std::string& code : codes) {
    const auto found = book_.find(code);
    // An unknown code gets no row, so rows match codes by their first field, not by position.
    if (found == book_.end()) continue;
    const Quote& q = found->second;
    std::vector<std::string> row{code, q.name, q.current};
    row.insert(row.end(), q.offers.begin(), q.offers.end());
    row.insert(row.end(), q.bids.begin(), q.bids.end());
    reply.rows.push_back(std::move(row));
  }
  return reply;
}

terminal::RealPushFrame QuotePush(char kind, const std::string& code, const Quote& quote) {
  terminal::RealPushFrame push;
  push.real_type = terminal::kRealQuote;
  push.record_kind = static_cast<std::uint8_t>(kind);
  push.key = code;
  std::vector<std::string> fields{code};
  if (kind == 'K' || kind == 'O') {
    fields.push_back(quote.current);
  } else if (kind == 'L' || kind == 'P') {
    // assign wipes the code put in above, so it is set again.
    fields.assign(40, "");
    fields[0] = code;
    for (std::size_t i = 0; i < 5; ++i) {
      fields[3 + 8 * i] = quote.offers[i];
      fields[7 + 8 * i] = quote.bids[i];
    }
  }
  push.blocks = {{std::string(1, kind), code}, std::move(fields)};
  return push;
}

terminal::RealPushFrame OrderNoticePush(const OrderNotice& notice) {
  // Positions not set below stay empty. The frame's key is the account, not the order number.
  std::vector<std::string> fields(24);
  fields[0] = notice.account;
  fields[1] = notice.order_number;
  fields[5] = notice.state;
  fields[7] = notice.quantity;
  fields[8] = notice.price;
  fields[9] = notice.unfilled;
  fields[11] = notice.original_order;
  fields[17] = notice.fill_price;
  fields[18] = notice.filled;
  terminal::RealPushFrame push;
  push.real_type = terminal::kRealOrderNotice;
  push.record_kind = '0';
  push.key = notice.account;
  push.blocks = {{"0", notice.account}, std::move(fields)};
  return push;
}

}  // namespace sim
