// The simulated server's quotes: the answer to the quote snapshot TR
// "pibofidf" and the real-time records it pushes (quotes of type 85, order
// notices of type 67).
//
// A quote holds a current price and two groups of five prices: `offers`, the
// sell side of the book (snapshot fields 41-45), and `bids`, the buy side
// (fields 51-55).  The desk reads a snapshot request as the screen lays it
// out ('$', "%010d" 2001, "%04d" code count, blanks to byte 114, "%05d"
// query length at 114, then the query "9001", 0x7F and each code, 0x1F and
// each field) and answers one row of 13 fields (code, name, current price,
// offers, bids) per requested code it knows; a request that breaks the
// layout is answered with no rows and its problems are kept (Problems()).
// The layout is read here apart from the screen's builder on purpose.
//
// Every method may be called from any thread; the handler runs on the
// server's thread.
#ifndef SIM_TRADING_QUOTE_DESK_H_
#define SIM_TRADING_QUOTE_DESK_H_

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "trading_server.h"

namespace sim {

inline constexpr const char* kQuoteTrCode = "pibofidf";

struct Quote {
  std::string name;
  std::string current;
  std::array<std::string, 5> offers;
  std::array<std::string, 5> bids;
};

class QuoteDesk : public std::enable_shared_from_this<QuoteDesk> {
 public:
  static std::shared_ptr<QuoteDesk> Create() { return std::shared_ptr<QuoteDesk>(new QuoteDesk()); }

  // The handler to register for kQuoteTrCode; it keeps the desk alive.
  ReplyHandler Handler();

  void SetQuote(const std::string& code, Quote quote);
  // The codes of every snapshot request, in order.
  std::vector<std::vector<std::string>> RequestedCodes() const;
  std::vector<std::string> Problems() const;

  // Pure apart from the book: the reply to one request body.
  ScriptedReply Answer(const std::string& body);

 private:
  QuoteDesk() = default;

  mutable std::mutex mutex_;
  std::map<std::string, Quote> book_;
  std::vector<std::vector<std::string>> requested_;
  std::vector<std::string> problems_;
};

// A real-time quote record: kind 'K'/'O' carries the current price in field
// 1; 'L'/'P' the offers in fields 3, 11, ... 35 and the bids in fields 7,
// 15, ... 39 (40 fields); any other kind ('J' ...) only its code in field 0.
terminal::RealPushFrame QuotePush(char kind, const std::string& code, const Quote& quote);

// An order notice (kind '0') as the server sends it: 24 fields.
struct OrderNotice {
  std::string account;
  std::string order_number;
  std::string state;           // "체결", "거부", "접수" ... (CP949)
  std::string quantity;
  std::string price;
  std::string unfilled;        // "" leaves the field empty
  std::string original_order;
  std::string fill_price;
  std::string filled;
};
terminal::RealPushFrame OrderNoticePush(const OrderNotice& notice);

}  // namespace sim

#endif  // SIM_TRADING_QUOTE_DESK_H_
