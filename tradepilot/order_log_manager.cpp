/*
 * Builds five child dialogs inside one tab page and keeps one of them across the top while a row
 * of four radio buttons picks which of the others shows beneath it. Creation runs in a fixed
 * order: the dialogs, their registry names, the tab controls, then a first layout. After that,
 * clicks switch the visible page and size messages rerun the layout. The position of a page in
 * LowerPages, the position of its button and the offset of its control id are the same index, so
 * all three must change together.
 */
#include "order_log_manager.h"

#include "terminal/utilbox/window_registry.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;
namespace dispid = terminal::dispid;

namespace {

constexpr int kTabGap = 3;
constexpr int kStrategyInfoTab = 3;
constexpr winport::RECT kFirstTabRect{4, 153, 94, 175};

}  // namespace

// Covers an object deleted without WM_DESTROY; after that message the pointers are already null
// and the resets do nothing.
OrderLogManager::~OrderLogManager() { DestroyPages(); }

bool OrderLogManager::OnCreatePage() {
  const winport::HWND self = hwnd();
  // Each page is made only when the one before it was.
  balance_ = std::make_unique<MultiBalanceDlg>(self);
  if (!balance_->CreateModeless()) return false;
  order_log_ = std::make_unique<OrderLogDlg>(self);
  if (!order_log_->CreateModeless()) return false;
  trade_manager_ = std::make_unique<TradeManagerDlg>(self);
  if (!trade_manager_->CreateModeless()) return false;
  ts_log_ = std::make_unique<TSLogDlg>(self);
  if (!ts_log_->CreateModeless()) return false;
  strategy_info_ = std::make_unique<StrategyInfoDlg>(self);
  if (!strategy_info_->CreateModeless()) return false;
  // Names are registered only once all five dialogs exist, so a failed creation above registers
  // none of them.
  terminal::FRegWindow(kMultiBalanceName, balance_.get());
  terminal::FRegWindow(kOrderLogName, order_log_.get());
  terminal::FRegWindow(kTradeManagerName, trade_manager_.get());
  terminal::FRegWindow(kTSLogName, ts_log_.get());
  terminal::FRegWindow(kStrategyInfoName, strategy_info_.get());

  tab_box_.CreateChild("VQGroupBox", self, kTabBoxId, winport::RECT{0, 150, 800, 175});
  const char8_t* const kCaptions[] = {u8"주문현황", u8"거래관리자", u8"주문로그", u8"전략연결정보"};
  for (int i = 0; i < 4; ++i) {
    winport::RECT rect = kFirstTabRect;
    // Shifts by one tab width of 90 per index: the button at index 2 spans 184 to 274.
    rect.left += i * (kFirstTabRect.right - kFirstTabRect.left);
    rect.right += i * (kFirstTabRect.right - kFirstTabRect.left);
    tab_buttons_[i].CreateChild("VQRadio", self, kOrderStatusTabId + static_cast<winport::UINT>(i), rect,
                                cp949(kCaptions[i]));
  }
  tab_buttons_[0].SetProperty(dispid::kCheckSet, std::int64_t{1});
  winport::ShowWindow(balance_->hwnd(), winport::SW_SHOW);
  ShowLowerPage(0);
  // Layout ignores size messages that come before the pages and buttons exist, so the current
  // client size is applied here.
  const winport::RECT client = winport::GetClientRect(self);
  Layout(client.right - client.left, client.bottom - client.top);
  return true;
}

std::vector<winport::Dialog*> OrderLogManager::LowerPages() const {
  return {order_log_.get(), trade_manager_.get(), ts_log_.get(), strategy_info_.get()};
}

void OrderLogManager::ShowLowerPage(int index) {
  const std::vector<winport::Dialog*> pages = LowerPages();
  for (int i = 0; i < 4; ++i) {
    if (pages[static_cast<std::size_t>(i)]) {
      winport::ShowWindow(pages[static_cast<std::size_t>(i)]->hwnd(), i == index ? winport::SW_SHOW : winport::SW_HIDE);
    }
  }
  // Refilled at each showing, not just at creation.
  if (index == kStrategyInfoTab && strategy_info_) strategy_info_->Refill();
}

void OrderLogManager::OnControlEvent(winport::UINT control_id, int event, std::vector<winport::Variant>&) {
  // Relies on the four tab ids being consecutive; the box id lies just below the range and is
  // rejected.
  if (event != dispid::kClick || control_id < kOrderStatusTabId || control_id > kStrategyInfoTabId) return;
  const int index = static_cast<int>(control_id - kOrderStatusTabId);
  // Sets all four buttons explicitly, so exactly one stays checked.
  for (int i = 0; i < 4; ++i) tab_buttons_[i].SetProperty(dispid::kCheckSet, std::int64_t{i == index ? 1 : 0});
  ShowLowerPage(index);
}

void OrderLogManager::Layout(int width, int height) {
  // WM_SIZE can arrive while OnCreatePage is still running.
  if (!balance_ || !order_log_ || !trade_manager_ || !ts_log_ || !tab_buttons_[0].hwnd() ||
      !tab_buttons_[1].hwnd() || !tab_buttons_[2].hwnd()) {
    return;
  }
  const winport::RECT balance = winport::GetWindowRectInParent(balance_->hwnd());
  winport::MoveWindow(balance_->hwnd(), 0, 0, width, balance.Height());
  const winport::RECT first = winport::GetWindowRectInParent(tab_buttons_[0].hwnd());
  // With a balance page 150 high and tabs 22 high, the tabs start at 153, the box covers 150 to
  // 175 and the lower pages begin at 175.
  const int tab_top = balance.Height() + kTabGap;
  const int tab_width = first.right - first.left;
  const int tab_height = first.Height();
  winport::MoveWindow(tab_buttons_[0].hwnd(), first.left, tab_top, tab_width, tab_height);
  winport::MoveWindow(tab_box_.hwnd(), 0, tab_top - kTabGap, width, tab_height + kTabGap);
  for (int i = 1; i < 4; ++i) {
    winport::MoveWindow(tab_buttons_[i].hwnd(), first.left + i * tab_width, tab_top, tab_width, tab_height);
  }
  const int pages_top = tab_top + tab_height;
  for (winport::Dialog* page : LowerPages()) {
    // Hidden pages are sized too, so switching tabs needs no new layout. The height is held at
    // zero when the window is shorter than the balance page and tabs.
    if (page) winport::MoveWindow(page->hwnd(), 0, pages_top, width, std::max(0, height - pages_top));
  }
}

void OrderLogManager::DestroyPages() {
  // In the order they were made; each window goes before its object.
  balance_.reset();
  order_log_.reset();
  trade_manager_.reset();
  ts_log_.reset();
  strategy_info_.reset();
}

winport::LRESULT OrderLogManager::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  switch (message) {
    case winport::WM_SIZE: {
      const winport::LRESULT result = TabPage::WindowProc(message, wParam, lParam);
      Layout(winport::LOWORD(static_cast<winport::DWORD>(lParam)), winport::HIWORD(static_cast<winport::DWORD>(lParam)));
      return result;
    }
    case winport::WM_DESTROY:
      // The pages go while this window still exists, before the base class handles the message.
      DestroyPages();
      return TabPage::WindowProc(message, wParam, lParam);
    default:
      return TabPage::WindowProc(message, wParam, lParam);
  }
}

}  // namespace tradepilot
