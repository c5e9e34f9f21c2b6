// QueryRound: one query of an order-progress page, from its first request to
// its last reply.
//
// The replies of a round come to a hidden window of the round's own (the
// descriptors' reply window), which hands them to the page.  A new round, or
// the end of one, leaves the earlier window deaf, so a late reply of an
// earlier query never mixes into the next.  A round whose replies do not all
// come within kTimeoutMs ends by itself and tells the page, so its button
// comes back.  The page owns the round.  UI thread only.
#ifndef TRADEPILOT_QUERY_ROUND_H_
#define TRADEPILOT_QUERY_ROUND_H_

#include <functional>
#include <memory>

#include "terminal/commgate/tr_records.h"
#include "winport/ui/window.h"

namespace tradepilot {

class QueryRound {
 public:
  // The descriptor's time-out (its first integer) in milliseconds.
  static constexpr winport::UINT kTimeoutMs = 30000;

  struct Handlers {
    std::function<void(winport::WPARAM, const terminal::TR_REPLY_INFO*)> reply;
    std::function<void(const terminal::TR_MSG_INFO*)> message;  // may be empty
    std::function<void()> timeout;
  };

  explicit QueryRound(Handlers handlers);
  ~QueryRound();
  QueryRound(const QueryRound&) = delete;
  QueryRound& operator=(const QueryRound&) = delete;

  // Starts a round under `page` and waits the time-out: the window to put in
  // the round's descriptors; 0 when it could not be made.
  winport::HWND Begin(winport::HWND page);
  // Waits the time-out afresh (the round sent its next request).
  void Rearm();
  // Ends the round: what still comes for it is dropped.
  void End();
  bool active() const;

 private:
  class Receiver;
  Handlers handlers_;
  std::unique_ptr<Receiver> receiver_;
};

}  // namespace tradepilot

#endif  // TRADEPILOT_QUERY_ROUND_H_
