#include "trading_server.h"

#include <atomic>
#include <chrono>
#include <memory>

#include "balance_desk.h"
#include "consent_reply.h"
#include "order_query_desk.h"
#include "order_reply.h"
#include "quote_desk.h"
#include "terminal/utilbox/quick_order.h"
#include "winport/base/text.h"

namespace sim {

using terminal::FrameKind;
using terminal::FrameStatus;
using terminal::FrameView;
using terminal::TrReplyFrame;
using terminal::TrRequestFrame;

TradingServer::TradingServer(std::uint16_t port)
    : peer_({.on_accept = {},
             .on_receive = [this](int connection, std::span<const std::uint8_t> bytes) { OnBytes(connection, bytes); },
             .on_end = [this](int connection) { incoming_.erase(connection); }},
            sim_common::Home::kOwnThread) {
  default_handler_ = [](const TrRequestFrame&) { return ScriptedReply{}; };
  // The terminal's own quick-order TR: every order is accepted with the next number.
  handlers_[terminal::kQuickOrderTrCode] = [next = std::make_shared<std::atomic<int>>(1000)](const TrRequestFrame&) {
    return ScriptedReply{{{std::to_string(++*next)}}, winport::cp949(u8"정상처리되었습니다."), "0000", false};
  };
  // The screen's risk-notice consent: agreed, unless a test or --consent says otherwise.
  handlers_[kConsentTrCode] = ConsentReplyHandler('1');
  // The screen's order TR: every well-formed order is accepted with the next number.
  handlers_[kOrderTrCode] = OrderDesk::Create()->Handler();
  // The quote snapshot: a book without quotes, so every request gets no rows.
  handlers_[kQuoteTrCode] = QuoteDesk::Create()->Handler();
  // The balance query: a book without balances, so every account has none.
  handlers_[kBalanceTrCode] = BalanceDesk::Create()->Handler();
  // The two order inquiries: a book without orders.
  const std::shared_ptr<OrderQueryDesk> orders = OrderQueryDesk::Create();
  handlers_[kOrderCheckTrCode] = orders->Handler();
  handlers_[kUnfilledTrCode] = orders->Handler();
  peer_.Listen(port);
}

void TradingServer::SetReply(const std::string& tr_code, ScriptedReply reply) {
  SetHandler(tr_code, [reply](const TrRequestFrame&) { return reply; });
}

void TradingServer::SetHandler(const std::string& tr_code, ReplyHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_[tr_code] = std::move(handler);
}

void TradingServer::SetDefaultReply(ScriptedReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  default_handler_ = [reply](const TrRequestFrame&) { return reply; };
}

void TradingServer::DelayNextReply(std::int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kDelay;
  fault_delay_ms_ = ms;
}

void TradingServer::DropNextReply() {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kDrop;
}

void TradingServer::CutShortNextReply(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kCutShort;
  fault_bytes_ = bytes;
}

void TradingServer::RefuseNextReply(std::string message) {
  std::lock_guard<std::mutex> lock(mutex_);
  fault_ = Fault::kRefuse;
  fault_message_ = std::move(message);
}

void TradingServer::Push(const terminal::RealPushFrame& push) { peer_.SendToAll(terminal::EncodeFrame(push)); }

std::vector<TrRequestFrame> TradingServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool TradingServer::WaitForRequests(std::size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return requests_.size() >= count; });
}

bool TradingServer::WaitForClients(std::size_t count, int timeout_ms) const {
  return peer_.WaitForClients(count, std::chrono::milliseconds(timeout_ms));
}

void TradingServer::OnBytes(int connection, std::span<const std::uint8_t> bytes) {
  std::string& incoming = incoming_[connection];
  incoming.append(bytes.begin(), bytes.end());
  for (;;) {
    FrameView frame;
    const FrameStatus status = terminal::PeekFrame(incoming, &frame);
    if (status == FrameStatus::kNeedMore) return;
    std::optional<TrRequestFrame> request;
    if (status == FrameStatus::kComplete && frame.kind == FrameKind::kRequest) {
      request = terminal::DecodeRequestBody(frame.body);
    }
    if (!request) {  // a peer that speaks something else is cut off
      incoming_.erase(connection);
      peer_.Close(connection);
      return;
    }
    incoming.erase(0, frame.frame_size);
    Answer(connection, *request);
  }
}

void TradingServer::Answer(int connection, const TrRequestFrame& request) {
  ReplyHandler handler;
  Fault fault;
  std::int64_t delay_ms;
  std::size_t cut_bytes;
  std::string refusal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handlers_.find(request.tr_code);
    handler = it != handlers_.end() ? it->second : default_handler_;
    fault = fault_;
    delay_ms = fault_delay_ms_;
    cut_bytes = fault_bytes_;
    refusal = fault_message_;
    fault_ = Fault::kNone;
  }
  std::string frame;
  if (fault != Fault::kDrop) {
    ScriptedReply script = handler(request);
    if (fault == Fault::kRefuse) script = ScriptedReply{{}, refusal, "9999", true};
    TrReplyFrame reply;
    reply.request_id = request.request_id;
    reply.request_kind = request.request_kind;
    reply.tr_code = request.tr_code;
    reply.refused = script.refused;
    reply.message_code = script.message_code;
    reply.message = script.message;
    reply.rows = std::move(script.rows);
    frame = terminal::EncodeFrame(reply);
  }
  // A delayed reply's time starts before the request is seen as received, so
  // a test that advances the clock once it sees the request never moves it
  // ahead of the delay.
  if (fault == Fault::kDelay) {
    peer_.After(delay_ms, [this, connection, frame] { peer_.Send(connection, frame); });
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  changed_.notify_all();
  switch (fault) {
    case Fault::kDrop:
    case Fault::kDelay:
      return;
    case Fault::kCutShort:
      peer_.Send(connection, std::string_view(frame).substr(0, cut_bytes));
      peer_.Close(connection);
      return;
    default:
      peer_.Send(connection, frame);
  }
}

}  // namespace sim
