#include <algorithm>

#include "terminal/messages.h"
#include "terminal/userstore/auto_reorder.h"
#include "terminal/userstore/order_list.h"
#include "terminal/userstore/ready_order.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/ui/message_loop.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

// How often a busy queue looks at its window and its reply time-out.
constexpr winport::UINT kGuardTickMs = 1000;

}  // namespace

void ReadyQueueTick(winport::HWND, winport::UINT, std::uintptr_t, winport::DWORD) {
  CReadyOrderInfoManager::Instance().OnTick();
}

CReadyOrderInfoManager& CReadyOrderInfoManager::Instance() {
  static CReadyOrderInfoManager queue;
  return queue;
}

int CReadyOrderInfoManager::AddReadyOrder(int key, std::unique_ptr<CReadyOrderInfo> info) {
  if (!info || info->m_hWnd == 0) return 0;
  if (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; })) return 0;
  entries_.push_back(Entry{key, std::move(info)});
  unconfirmed_.erase(key);  // the key now names a new order, not the one a late reply may answer
  return 1;
}

void CReadyOrderInfoManager::SendReadyOrder() {
  PurgeDeadWindows();
  if (busy_ || entries_.empty()) return;
  const winport::HWND window = entries_.front().info->m_hWnd;
  MakeBusy(window);
  winport::PostMessage(window, UM_PAGE_COMMAND, kPageCommandSendReadyOrders, 0);
}

int CReadyOrderInfoManager::GetReadyOrderList(winport::HWND window, std::vector<int>& keys,
                                              std::map<int, CReadyOrderInfo*>& entries) {
  keys.clear();
  entries.clear();
  PurgeDeadWindows();
  if (busy_ && (busy_window_ != window || batch_taken_)) return 0;  // one batch in flight at a time
  for (const Entry& entry : entries_) {
    if (entry.info->m_hWnd != window) continue;
    keys.push_back(entry.key);
    entries[entry.key] = entry.info.get();
  }
  if (keys.empty()) return 0;
  if (!busy_) MakeBusy(window);
  batch_taken_ = true;
  for (std::size_t i = 0; i < keys.size() && i < static_cast<std::size_t>(kMaxBatch); ++i) {
    in_flight_.insert(keys[i]);
  }
  return static_cast<int>(keys.size());
}

int CReadyOrderInfoManager::DeleteReadyOrder(int key) {
  if (in_flight_.erase(key) > 0) {
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    return 1;
  }
  // Anything else answers no order of this batch: a queued entry stays queued.
  return unconfirmed_.erase(key) > 0 ? 1 : 0;
}

void CReadyOrderInfoManager::SetWorking(int working) {
  if (working != 0) {
    if (!busy_) MakeBusy(0);
    return;
  }
  ReleaseBatch(batch_);  // whichever batch is in flight
}

void CReadyOrderInfoManager::ReleaseBatch(std::uint32_t batch) {
  // The reply of a batch released before comes too late to end this one.
  if (!busy_ || batch != batch_) return;
  SettleBatch(true);
  Release();
}

void CReadyOrderInfoManager::Clear() {
  entries_.clear();
  unconfirmed_.clear();
  reply_timeout_ms_ = kDefaultReplyTimeoutMs;
  Release();
}

void CReadyOrderInfoManager::PurgeDeadWindows() {
  if (busy_ && busy_window_ != 0 && !winport::IsWindow(busy_window_)) {
    SettleBatch(false);
    Release();
  }
  // What is left of a gone window was never sent: nothing will answer it.
  COrderListManager& orders = COrderListManager::Instance();
  // A signal's entries share one window: it is looked up once.
  winport::HWND alive = 0;
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.info->m_hWnd == alive) return false;
    if (winport::IsWindow(e.info->m_hWnd)) {
      alive = e.info->m_hWnd;
      return false;
    }
    const std::string key_text = std::to_string(e.key);
    orders.RemoveOrder(key_text);
    CAutoReOrderManager::Instance().DeleteReOrder(key_text);
    return true;
  });
}

void CReadyOrderInfoManager::MakeBusy(winport::HWND window) {
  busy_ = true;
  busy_window_ = window;
  busy_since_ms_ = winport::GetClock().NowMs();
  batch_ = batch_ == UINT32_MAX ? 1 : batch_ + 1;  // 0 stands for no batch
  in_flight_.clear();
  batch_taken_ = false;
  StartTimer();
}

void CReadyOrderInfoManager::Release() {
  busy_ = false;
  busy_window_ = 0;
  in_flight_.clear();
  batch_taken_ = false;
  StopTimer();
}

void CReadyOrderInfoManager::OnTick() {
  if (busy_ && winport::GetClock().NowMs() - busy_since_ms_ >= static_cast<std::int64_t>(reply_timeout_ms_)) {
    SettleBatch(false);
    Release();
  }
  PurgeDeadWindows();
  if (!busy_) {
    StopTimer();
    SendReadyOrder();
  }
}

void CReadyOrderInfoManager::SettleBatch(bool reply_came) {
  // Converted once: a batch is settled twice for every signal.
  static const std::string failed =
      winport::cp949(u8"주문 응답에 이 주문의 결과가 없어 접수되지 않은 것으로 처리했습니다.");
  static const std::string unconfirmed = winport::cp949(u8"주문 응답이 오지 않아 접수 여부를 확인하지 못했습니다.");
  static const std::string refused = winport::cp949(u8"접수실패");
  static const std::string sent = winport::cp949(u8"주문전송");
  COrderListManager& orders = COrderListManager::Instance();
  for (int key : in_flight_) {
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    const std::string key_text = std::to_string(key);
    CRequestOrder* order = orders.GetOrder(key_text);
    if (!order) continue;
    order->SetRequestReqult(0);
    order->SetRequestMsg(reply_came ? failed : unconfirmed);
    order->m_strData5 = reply_came ? refused : sent;
    CUserDataMng::Instance().AddOrder(*order);
    if (reply_came) {
      orders.RemoveOrder(key_text);
      CAutoReOrderManager::Instance().DeleteReOrder(key_text);
    } else {
      unconfirmed_.insert(key);  // its late reply may still settle it
    }
  }
  in_flight_.clear();
}

void CReadyOrderInfoManager::StartTimer() {
  if (timer_ == 0) timer_ = winport::SetTimer(0, 0, kGuardTickMs, ReadyQueueTick);
}

void CReadyOrderInfoManager::StopTimer() {
  if (timer_ != 0) winport::KillTimer(0, timer_);
  timer_ = 0;
}

}  // namespace terminal
