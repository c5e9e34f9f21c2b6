// The view's timers: the daily forced square, and the dispatch of the
// waiting signals' replays, the one-shot link-mode check and the automatic
// re-order steps.
#include "batch_square_all_dlg.h"
#include "screen_log.h"
#include "terminal/userstore/strategy_data.h"
#include "tradepilot_view.h"
#include "winport/base/text.h"
#include "winport/ui/message_loop.h"
#include "winport/ui/window.h"

namespace tradepilot {

using winport::cp949;

void TradepilotView::OnTimer(std::uintptr_t timer_id) {
  const int id = static_cast<int>(timer_id);
  if (timer_id == kForcedSquareTimer) {
    m_strTimerText = terminal::CurrentTimeText().substr(8, 4);  // "%H%M"
    CheckForcedSquare(m_strTimerText);
    return;
  }
  TP_LOG(u8"<<< OnTimer >>> nIDEvent:[%d]", id);
  if (signal_engine_.ReplayWaitingSignal(timer_id)) return;
  if (timer_id >= static_cast<std::uintptr_t>(AutoReOrders::kFirstTimer)) {
    reorders_.OnTimer(id);
  } else if (id == m_nTSMatchingTimer) {
    winport::KillTimer(hwnd(), timer_id);
    m_nTSMatchingTimer = -1;
    ShowTSMatching();
  } else {
    TP_LOG(u8"<<< OnTimer 타이머 아이디로 키 못찾음 >>> nIDEvent[%d]", id);
  }
}

std::vector<CBatchSquareAllDlg*> TradepilotView::forced_square_dialogs() const {
  std::vector<CBatchSquareAllDlg*> open;
  for (winport::HWND window : forced_square_windows_) {
    if (auto* dialog = dynamic_cast<CBatchSquareAllDlg*>(winport::FromHandle(window))) open.push_back(dialog);
  }
  return open;
}

void TradepilotView::CheckForcedSquare(const std::string& now) {
  terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  for (int i = 0; i < strategies.GetCount(); ++i) {
    terminal::CStrategyData* strategy = strategies.GetStrategy(strategies.GetStrategyName(i));
    if (!strategy || strategy->ForcedSquareOn == 0 || strategy->SquaredToday != 0) continue;
    const int hour = winport::ToInt(strategy->ForcedSquareHour);
    const int minute = winport::ToInt(strategy->ForcedSquareMinute);
    const std::string square_time = winport::Format("%02d%02d", hour, minute);
    TP_LOG(u8"데이트레이딩용 강제청산 [%d] strCurTime[%s] , strSquareTime[%s]", i, now.c_str(), square_time.c_str());
    if (winport::ToInt(square_time) > winport::ToInt(now)) continue;
    const std::string caption = winport::Format("%s - %d:%d", cp949(u8"데이트레이딩용 강제청산").c_str(), hour, minute);
    // The dialog deletes itself once its window is gone.
    auto* dialog = new CBatchSquareAllDlg(hwnd(), strategy->Name, caption);
    // Marked only once the dialog is up, so a square that did not open is
    // tried again at the next check.
    if (!dialog->CreateModeless()) {
      delete dialog;
      continue;
    }
    winport::ShowWindow(dialog->hwnd(), winport::SW_SHOW);
    std::erase_if(forced_square_windows_, [](winport::HWND window) { return !winport::IsWindow(window); });
    forced_square_windows_.push_back(dialog->hwnd());
    terminal::CStrategyData marked = *strategy;
    marked.SquaredToday = 1;
    strategies.UpdateStrategy(marked.Name, marked);
  }
}

}  // namespace tradepilot
