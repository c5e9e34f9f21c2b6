// The view's buttons, tab, layout and colour refresh.
#include "page_command.h"
#include "screen_log.h"
#include "terminal/hostshare/hostshare.h"
#include "terminal/messages.h"
#include "terminal/userstore/config_data.h"
#include "terminal/utilbox/window_registry.h"
#include "tradepilot_view.h"
#include "ts_matching_dlg.h"
#include "winport/shell/message_box.h"

namespace tradepilot {

using winport::cp949;
using winport::LPARAM;
using winport::WPARAM;

namespace {

// Matches the place of the strategy manager in the page array of OnTabSelected.
constexpr int kStrategyTab = 1;

// SendMessage returns only when the frame has handled the request, so the string pointers need to
// last just for this call.
void OpenScreen(winport::HWND view, const char* screen_number) {
  winport::SendMessage(terminal::GetFrameWnd(view), terminal::UM_OPEN_SCREEN, reinterpret_cast<WPARAM>(""),
                       reinterpret_cast<LPARAM>(screen_number));
}

}  // namespace

void TradepilotView::OnToggleSend() {
  // The flag flips first because UpdateSendState has to show the new state.
  m_bSending = !m_bSending;
  UpdateSendState();
  if (m_bSending) {
    TP_LOG(u8"전송중 버튼 상태");
  } else {
    TP_LOG(u8"전송중단 버튼 상태");
  }
}

void TradepilotView::OnManualOrder() { OpenScreen(hwnd(), "0520"); }

void TradepilotView::OnAccountStatus() { OpenScreen(hwnd(), "0548"); }

void TradepilotView::OnTSMatchingButton() { TSMatchingDlg(hwnd()).DoModal(); }

void TradepilotView::ShowTSMatching() {
  if (terminal::CConfigData::Instance().GetTSMatching() != 0) OnTSMatchingButton();
}

void TradepilotView::OnTabSelected(int index) {
  // The index is kept even when the pages do not exist yet or the index has no page, since
  // OnTabChanging later compares against it.
  m_nCurrentTab = index;
  if (!m_pOrderLogManager || !m_pStrategyManager || !m_pConfigDlg) return;
  if (index < 0 || index > 2) return;
  const TabPage* pages[] = {m_pOrderLogManager.get(), m_pStrategyManager.get(), m_pConfigDlg.get()};
  // Shows the chosen page and hides the other two, so exactly one is visible.
  for (int i = 0; i < 3; ++i) winport::ShowWindow(pages[i]->hwnd(), i == index ? winport::SW_SHOW : winport::SW_HIDE);
}

// Asks about unsaved edits when the user leaves the strategy tab. It relies on running before
// OnTabSelected, while m_nCurrentTab still names the tab being left: going from 1 to 0 asks, going
// from 0 to 1 does not.
void TradepilotView::OnTabChanging(int index) {
  if (m_nCurrentTab != kStrategyTab || index == kStrategyTab || !m_pStrategyManager) return;
  if (!m_pStrategyManager->editor_changed()) return;
  // The strategy tab has two editors; the selected one decides the question's text, the page and
  // the save command.
  const bool strategy = m_pStrategyManager->editor_selector() == StrategyManager::kStrategyEditor;
  const std::string_view page = strategy ? kStrategyEditorName : kStrategyGroupName;
  const std::string save_text(strategy ? kSaveStrategyCommand : kSaveGroupCommand);
  const int answer = winport::MessageBox(
      hwnd(), cp949(strategy ? u8"전략을 저장하시겠습니까?" : u8"계좌그룹을 저장하시겠습니까?"),
      cp949(u8"전략/계좌 관리"), winport::MB_YESNOCANCEL | winport::MB_ICONQUESTION);
  // Selects the old tab again, which m_nCurrentTab still holds at this point.
  const auto stay_on_tab = [this] { tab_.Invoke(terminal::dispid::kTabSelect, {std::int64_t{m_nCurrentTab}}); };
  if (answer == winport::IDCANCEL) {
    stay_on_tab();
  } else if (answer == winport::IDYES) {
    const std::optional<winport::LRESULT> saved = SendToPage(page, kPageSave, save_text.c_str());
    // An answer of 0 from the page keeps the user on the tab with the edit. An empty result,
    // meaning the page was not found, does not equal 0, so the tab change goes on.
    if (saved == 0) stay_on_tab();
  } else if (answer == winport::IDNO) {
    SendToPage(page, kPageShow, nullptr);  // drops the unsaved edit
  }
}

std::optional<winport::LRESULT> TradepilotView::SendToPage(std::string_view name, WPARAM command, const char* text) {
  winport::Window* page = terminal::FGetWindowObject(name);
  if (!page) return std::nullopt;
  // The send is synchronous, so a caller's local string behind `text` stays valid until the page
  // has answered.
  return winport::SendMessage(page->hwnd(), UM_PAGE_COMMAND, command, reinterpret_cast<LPARAM>(text));
}

void TradepilotView::OnSize(int width, int height) {
  // A minimised window reports a size of zero; laying out for it would squeeze the controls and
  // pages to nothing.
  if (width == 0 || height == 0) return;
  // Size messages can arrive before the start-up has created the controls and pages, and the
  // layout below uses all of them.
  if (!title_label_.hwnd() || !tab_.hwnd() || !message_label_.hwnd() || !m_pOrderLogManager || !m_pStrategyManager ||
      !m_pConfigDlg) {
    return;
  }
  const winport::RECT title = winport::GetWindowRectInParent(title_label_.hwnd());
  winport::MoveWindow(title_label_.hwnd(), 0, title.top, width, title.Height());
  const int message_height = winport::GetWindowRectInParent(message_label_.hwnd()).Height();
  winport::MoveWindow(message_label_.hwnd(), 0, height - message_height, width, message_height);
  const winport::RECT tab = winport::GetWindowRectInParent(tab_.hwnd());
  for (const TabPage* page : {static_cast<const TabPage*>(m_pOrderLogManager.get()),
                              static_cast<const TabPage*>(m_pStrategyManager.get()),
                              static_cast<const TabPage*>(m_pConfigDlg.get())}) {
    // Each page fills the space between the tab and the message line, hidden ones too, so a tab
    // change needs no new layout. With height 600, a message line of 20 and the tab's bottom at
    // 80, a page is 500 high.
    winport::MoveWindow(page->hwnd(), tab.left, tab.bottom, width - tab.left, (height - message_height) - tab.bottom);
  }
}

void TradepilotView::OnColorChange() {
  group_box_.Invoke(terminal::dispid::kGroupBoxRefresh);
  tab_.Invoke(terminal::dispid::kTabRefresh);
  for (TabPage* page : {static_cast<TabPage*>(m_pOrderLogManager.get()), static_cast<TabPage*>(m_pConfigDlg.get()),
                        static_cast<TabPage*>(m_pStrategyManager.get())}) {
    // A page not created yet is a null pointer, which the cast keeps null, so a colour change
    // during start-up passes it over.
    if (page) page->RefreshColors();
  }
}

}  // namespace tradepilot
