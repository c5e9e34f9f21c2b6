// What the screen sends as the order TR: the ready-order record of one
// order, the TR header from the link tags, and the request descriptor that
// carries a batch.  The view's SendQueuedOrders and CommOrderFO
// (order_sender.cpp) hand it to the communication library; SetOrder
// (order_reply.cpp) reads the reply.  UI thread (the link tags are read
// when called).
#ifndef TRADEPILOT_ORDER_SENDER_H_
#define TRADEPILOT_ORDER_SENDER_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "order_records.h"
#include "order_tr.h"
#include "terminal/commgate/tr_records.h"

namespace tradepilot {

// The request kind of the order TR, echoed at reply byte 155.
constexpr winport::BYTE kOrderRequestKind = 1;

// What CommOrderFO logs for its caller.
enum OrderSendKind { kNewOrders = 0, kReOrders = 1, kQueuedOrders = 2 };

// The ready-order record's action byte for an order's trade type; a new buy
// for any text but sell, modify and cancel.
char ReadyOrderAction(const std::string& trade_type);

// The order's READY_ORDER_REC (the media code's first two characters).
std::string BuildReadyOrderRecord(const CRequestOrder& order, std::string_view media_code);

// Queues the ready-order record of the order under `key` for `window`, which
// the queue then tells to send (UM_PAGE_COMMAND 7); 0 when the queue refused
// it (the key already queued).
int QueueReadyOrder(winport::HWND window, int key, std::string record);

// The header fields from the link tags of "SharedMainKey" and the media code.
OrderTrHeaderFields CurrentOrderTrHeader();

// The descriptor's first parameter: the automatic orders' sender uses
// 10000, the batch dialogs 30.
constexpr std::int32_t kAutoOrderTrParam = 10000;
constexpr std::int32_t kBatchOrderTrParam = 30;

// The order TR descriptor for `records` (at most 15), replies to `window`.
std::unique_ptr<terminal::TR_REQUEST_INFO> BuildOrderTrRequest(winport::HWND window, winport::BYTE window_id,
                                                               std::span<const std::string> records,
                                                               std::int32_t param1);

}  // namespace tradepilot

#endif  // TRADEPILOT_ORDER_SENDER_H_
