// The ready-order queue: orders waiting to be sent, and the one busy flag that
// keeps one order TR of the whole screen in flight at a time.
//
// Cycle: senders queue entries (AddReadyOrder) and call SendReadyOrder; when
// the queue is not busy it becomes busy with a new batch number and posts
// UM_PAGE_COMMAND wParam 7 to the window of the oldest waiting entry.  That
// window takes its waiting entries (GetReadyOrderList, oldest first); the
// first 15 of them become the batch in flight, which is never handed out
// again.  The window sends them as one order TR tagged with the batch number
// (BatchInFlight, carried back by the reply); for each order of the reply it
// calls DeleteReadyOrder, then ReleaseBatch with the reply's tag and
// SendReadyOrder, which settles that batch and releases the queue for the
// next one.  A reply of a batch released before (its late reply, short or
// not) thus never releases the batch in flight now.
//
// A reply record settles only an order the queue sent and is waiting to hear
// of: one of the batch in flight, or one of a batch released unconfirmed (its
// late reply).  Any other key (an entry still queued, an order answered once
// already, a key the queue never sent) changes nothing, and DeleteReadyOrder
// says so, so the window logs and ignores that record.
//
// Nothing is sent twice and the queue never freezes:
// - an order of the batch that the reply did not answer is recorded in the
//   order log as failed and leaves the queue and the order list;
// - a batch whose reply does not come within the reply time-out (default
//   30 s of winport's clock) is released; its orders are recorded as
//   unconfirmed and stay in the order list, where a late reply or fill finds
//   them;
// - entries of a destroyed window leave the queue, and their orders, never
//   sent, leave the order list; a busy flag held for a destroyed window is
//   cleared within a second.
// Keys are matched by integer value.  The queue owns its entries.  UI thread
// only: the time-out runs on a timer of the thread that made the queue busy.
#ifndef TERMINAL_USERSTORE_READY_ORDER_H_
#define TERMINAL_USERSTORE_READY_ORDER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "winport/base/types.h"

namespace terminal {

// One queued order: the sending window and its 95-byte READY_ORDER_REC.
struct CReadyOrderInfo {
  winport::HWND m_hWnd = 0;
  std::string m_Record;
};

class CReadyOrderInfoManager {
 public:
  static constexpr int kMaxBatch = 15;
  static constexpr winport::DWORD kDefaultReplyTimeoutMs = 30000;

  static CReadyOrderInfoManager& Instance();

  // Takes the entry; 0 (entry dropped) when the key is already queued or the
  // entry has no window.
  int AddReadyOrder(int key, std::unique_ptr<CReadyOrderInfo> info);
  void SendReadyOrder();
  // Fills `keys` (oldest first) and `entries` with `window`'s waiting
  // entries and returns how many; the first kMaxBatch become the batch in
  // flight.  Entries stay owned by the queue.
  int GetReadyOrderList(winport::HWND window, std::vector<int>& keys,
                        std::map<int, CReadyOrderInfo*>& entries);
  // 1 when `key` is an order awaiting its reply, which is now answered and
  // leaves the queue; 0 for any other key, which changes nothing.
  int DeleteReadyOrder(int key);
  // 0 settles the batch in flight, whichever it is, and clears the busy
  // flag; 1 sets it.
  void SetWorking(int working);
  int IsWorking() const { return busy_ ? 1 : 0; }
  // The number of the batch the queue is busy with (0 when it is not busy);
  // every busy spell has a number of its own.
  std::uint32_t BatchInFlight() const { return busy_ ? batch_ : 0; }
  // A reply's release: settles batch `batch` and clears the busy flag when
  // that batch is still in flight; any other number changes nothing.
  void ReleaseBatch(std::uint32_t batch);
  int GetCount() const { return static_cast<int>(entries_.size()); }

  void SetReplyTimeout(winport::DWORD ms) { reply_timeout_ms_ = ms; }
  // Back to a new queue: no entries, not busy, the default reply time-out.
  void Clear();

 private:
  struct Entry {
    int key;
    std::unique_ptr<CReadyOrderInfo> info;
  };
  friend void ReadyQueueTick(winport::HWND, winport::UINT, std::uintptr_t, winport::DWORD);

  // Clears a busy flag held for a destroyed window, and takes the entries of
  // destroyed windows, with their orders, out of the queue and the order list.
  void PurgeDeadWindows();
  void MakeBusy(winport::HWND window);
  void Release();
  void OnTick();
  // Records the batch's unanswered orders (reply given) or unconfirmed
  // orders (no reply) and takes them out of the queue.
  void SettleBatch(bool reply_came);
  void StartTimer();
  void StopTimer();

  std::vector<Entry> entries_;  // oldest first
  bool busy_ = false;
  winport::HWND busy_window_ = 0;
  std::int64_t busy_since_ms_ = 0;
  std::uint32_t batch_ = 0;
  std::set<int> in_flight_;
  std::set<int> unconfirmed_;  // sent in a batch released without its reply
  bool batch_taken_ = false;
  std::uintptr_t timer_ = 0;
  winport::DWORD reply_timeout_ms_ = kDefaultReplyTimeoutMs;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_READY_ORDER_H_
