/*
 * Keeps one connection to the trading server and turns what arrives into window messages for the
 * screens. Send files each request in pending_ under its id; socket notices come to the link's own
 * window, bytes gather in incoming_, TakeFrames turns them into inbox_ items and DeliverQueued
 * hands those out. When the link fails, Drop answers the pending requests through the same inbox.
 * No lock guards this state, so it all belongs to the window's thread.
 */
#include "trading_link.h"

#include <algorithm>

#include "terminal/linkboard/linkboard.h"
#include "terminal/messages.h"
#include "winport/os/ini.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using winport::LPARAM;
using winport::LRESULT;
using winport::UINT;
using winport::WPARAM;

constexpr UINT kSocketNotice = winport::WM_USER + 1;
constexpr UINT kDeliverInbox = winport::WM_USER + 2;

constexpr const char* kDefaultServerHost = "127.0.0.1";
constexpr std::uint16_t kDefaultServerPort = 15100;
constexpr const char* kLinkFailureCode = "-001";

std::string LinkFailureText() { return winport::cp949(u8"서버와 연결되어 있지 않습니다."); }

}  // namespace

TradingLink& TradingLink::Instance() {
  // Never destroyed: screens may still call in while the process ends.
  static TradingLink* link = new TradingLink;
  return *link;
}

void TradingLink::SetServer(std::string host, std::uint16_t port) {
  host_ = std::move(host);
  port_ = port;
  // Keeps LoadServerSetting from replacing the address with the one in the ini file. A connection
  // already open stays; the new address counts from the next connect.
  server_set_ = true;
}

void TradingLink::LoadServerSetting() {
  if (server_set_) return;
  const std::string file = GetRunTimePath() + "\\System\\Terminal.ini";
  host_ = winport::GetProfileText("TRADING", "IP", kDefaultServerHost, file);
  port_ = static_cast<std::uint16_t>(
      winport::GetPrivateProfileInt("TRADING", "PORT", kDefaultServerPort, file.c_str()));
  server_set_ = true;
}

void TradingLink::Shutdown() {
  socket_.reset();
  incoming_.clear();
  // Pending requests are forgotten without an answer here, unlike in Drop.
  pending_.clear();
  inbox_.clear();
  registry_.Clear();
  server_set_ = false;
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool TradingLink::EnsureWindow() {
  return hwnd() != 0 || Create("CommgateWnd", "", 0, winport::RECT{}, 0);
}

bool TradingLink::EnsureConnected() {
  // A socket here need not be connected yet: FD_CONNECT reports the outcome later.
  if (socket_) return true;
  LoadServerSetting();
  socket_ = std::make_unique<winport::AsyncSocket>();
  // The notices are selected before connecting, so the result of the connect reaches the window. A
  // failure at any step discards the socket, and the next Send starts afresh.
  if (!socket_->Create() ||
      !socket_->AsyncSelect(hwnd(), kSocketNotice, winport::FD_CONNECT | winport::FD_READ | winport::FD_CLOSE) ||
      !socket_->Connect(host_, port_)) {
    socket_.reset();
    return false;
  }
  return true;
}

bool TradingLink::Send(const TR_REQUEST_INFO& request) {
  if (!EnsureWindow()) return false;
  TrRequestFrame frame;
  frame.request_id = next_request_id_++;
  frame.request_type = request.request_type;
  frame.option1 = request.option1;
  frame.option2 = request.option2;
  frame.option3 = request.option3;
  frame.window_id = request.window_id;
  frame.request_kind = request.request_kind;
  frame.tr_code = request.TrCode();
  frame.texts = request.texts;
  // Sends only the first body_length bytes: a 100-byte body with a length of 60 goes out as 60.
  frame.body = request.body.substr(0, request.body_length);

  Pending pending{{}, request.request_kind, request.window_id, frame.tr_code, request.caller_tag};
  // The order TR names its window twice; a window gets each reply once.
  for (HWND window : request.reply_windows) {
    if (std::find(pending.windows.begin(), pending.windows.end(), window) == pending.windows.end()) {
      pending.windows.push_back(window);
    }
  }
  // Filed before anything is sent, so that Drop finds this request too if sending fails just
  // below.
  pending_.emplace(frame.request_id, std::move(pending));
  // The socket holds what it cannot send now (or before it is connected) and
  // sends it in order when it can.
  const std::string bytes = EncodeFrame(frame);
  // Drop fails every pending request, not just this one. The result is still true, because the
  // caller gets its answer as a reply.
  if (!EnsureConnected() || !socket_->SendAll(bytes.data(), bytes.size())) {
    Drop(LinkFailureText());  // answered from the loop with the failure
  }
  return true;
}

LRESULT TradingLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSocketNotice) {
    // A notice of an earlier socket may still be queued after a reconnect; its handle differs and
    // it is ignored.
    if (socket_ && static_cast<winport::SOCKET>(wParam) == socket_->handle()) {
      OnSocketNotice(winport::WSAGETSELECTEVENT(lParam), winport::WSAGETSELECTERROR(lParam));
    }
    return 0;
  }
  if (message == kDeliverInbox) {
    DeliverQueued();
    return 0;
  }
  return Window::WindowProc(message, wParam, lParam);
}

void TradingLink::OnSocketNotice(long event, int error) {
  switch (event) {
    case winport::FD_CONNECT:
      if (error != 0) Drop(LinkFailureText());
      return;
    case winport::FD_READ:
      ReadAvailable();
      return;
    case winport::FD_CLOSE:
      // Replies that came in before the close are taken first, so only requests still open get the
      // failure.
      ReadAvailable();
      Drop(LinkFailureText());
      return;
    default:
      return;
  }
}

void TradingLink::ReadAvailable() {
  char chunk[16384];
  while (socket_) {
    const int got = socket_->Receive(chunk, sizeof chunk);
    if (got <= 0) break;
    incoming_.append(chunk, static_cast<std::size_t>(got));
  }
  // All complete frames leave incoming_ before any handler runs, so a handler's modal loop can
  // re-enter here without finding them a second time.
  TakeFrames();
  DeliverQueued();
}

void TradingLink::TakeFrames() {
  for (;;) {
    FrameView frame;
    // frame.body points into incoming_, so it is decoded before the erase. Drop clears incoming_,
    // so each branch that calls it returns at once.
    const FrameStatus status = PeekFrame(incoming_, &frame);
    if (status == FrameStatus::kNeedMore) return;
    if (status == FrameStatus::kInvalid) {
      Drop(LinkFailureText());
      return;
    }
    if (frame.kind == FrameKind::kReply) {
      auto reply = DecodeReplyBody(frame.body);
      if (!reply) {
        Drop(LinkFailureText());
        return;
      }
      auto it = pending_.find(reply->request_id);
      if (it != pending_.end()) {  // a reply to nothing of ours is dropped
        inbox_.emplace_back(Answer{std::move(it->second), std::move(*reply)});
        pending_.erase(it);
      }
    } else if (frame.kind == FrameKind::kRealPush) {
      auto push = DecodeRealPushBody(frame.body);
      if (!push) {
        Drop(LinkFailureText());
        return;
      }
      inbox_.emplace_back(std::move(*push));
    }
    // A request frame matches neither branch and is skipped here. With 50 bytes held and a first
    // frame of 30, the last 20 stay for the next round.
    incoming_.erase(0, frame.frame_size);
  }
}

void TradingLink::Drop(const std::string& reason) {
  socket_.reset();
  incoming_.clear();
  for (auto& [id, pending] : pending_) {
    TrReplyFrame failure;
    failure.request_id = id;
    failure.request_kind = pending.request_kind;
    failure.tr_code = pending.tr_code;
    failure.refused = true;
    failure.message_code = kLinkFailureCode;
    failure.message = reason;
    // The id, kind and code were copied above, before the pending entry is moved. Failures join at
    // the back, behind replies already received.
    inbox_.emplace_back(Answer{std::move(pending), std::move(failure)});
  }
  pending_.clear();
  // Delivered from the loop, never inside the call that noticed the failure.
  if (!inbox_.empty()) winport::PostMessage(hwnd(), kDeliverInbox);
}

void TradingLink::DeliverQueued() {
  // One at a time off the front: a handler that runs a modal loop may take
  // the next ones in its own turn, and the order stays as it arrived.
  while (!inbox_.empty()) {
    // Taken out and popped before the handler runs, so a nested delivery cannot hand out the same
    // item again.
    auto next = std::move(inbox_.front());
    inbox_.pop_front();
    if (auto* answer = std::get_if<Answer>(&next)) {
      Deliver(*answer);
    } else {
      DeliverPush(std::get<RealPushFrame>(next));
    }
  }
}

void TradingLink::Deliver(const Answer& answer) {
  const TrReplyFrame& frame = answer.reply;
  // The message and the reply live only for this call, so a handler must copy what it wants to
  // keep.
  TR_MSG_INFO message{answer.request.tr_code, frame.message_code, answer.request.request_kind, frame.message};
  TR_REPLY_INFO reply;
  reply.tr_code = answer.request.tr_code;
  reply.window_id = answer.request.window_id;
  reply.request_kind = answer.request.request_kind;
  reply.caller_tag = answer.request.caller_tag;
  // A refused reply goes out with no rows and a data_length of 0.
  if (!frame.refused) {
    reply.rows = frame.rows;
    for (const auto& row : reply.rows) {
      // Adds up the bytes of the fields alone: a row of "ab" and "cde" counts 5.
      for (const std::string& field : row) reply.data_length += static_cast<DWORD>(field.size());
    }
  }
  const WPARAM order_flag = answer.request.tr_code == kOrderTrCode ? 1 : 0;
  for (HWND window : answer.request.windows) {
    if (!frame.message.empty() && winport::IsWindow(window)) {
      winport::SendMessage(window, UM_TRMSG, 0, reinterpret_cast<LPARAM>(&message));
    }
    // Checked again because the handler of UM_TRMSG may have destroyed the window.
    if (winport::IsWindow(window)) {
      winport::SendMessage(window, UM_TRDATA, order_flag, reinterpret_cast<LPARAM>(&reply));
    }
  }
}

void TradingLink::DeliverPush(const RealPushFrame& push) {
  RealDataRecord record;
  record.real_type = push.real_type;
  record.record_kind = push.record_kind;
  record.key = RealRegistry::KeyOf(push);
  record.blocks = push.blocks;
  // A handler's modal loop may take in a newer push of the same key; each
  // handler gets its own copy of this one to read.
  const RealDataRecord snapshot = registry_.Remember(std::move(record));
  // The record is stored before any window hears of it, so CommGetRealData already finds it from
  // inside a handler. Recipients returns a list of its own, so handlers may change registrations
  // during the loop.
  for (HWND window : registry_.Recipients(push)) {
    RealDataRecord copy = snapshot;
    if (push.real_type == kRealQuote) {
      // A quote message carries only the key text, with which the window can fetch the record; a
      // notice carries the record itself. Either pointer is valid only during the call.
      winport::SendMessage(window, UM_REALDATA, reinterpret_cast<WPARAM>(copy.key.c_str()), 0);
    } else {
      winport::SendMessage(window, UM_REALORDER, push.record_kind, reinterpret_cast<LPARAM>(&copy));
    }
  }
}

}  // namespace terminal
