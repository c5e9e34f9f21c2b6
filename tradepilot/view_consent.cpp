// The risk-notice consent and the start of automatic ordering.
#include "consent_tr.h"
#include "risk_notice_dlg.h"
#include "screen_log.h"
#include "terminal/codepicker/codepicker.h"
#include "terminal/commgate/commgate.h"
#include "terminal/hostshare/hostshare.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/config_data.h"
#include "tradepilot_view.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"

namespace tradepilot {

using winport::cp949;

namespace {

// AskConsent reads this tag and SetWarning writes it; both must use the same one, or the notice
// would come up again after consent.
constexpr std::string_view kConsentTag = "TRADESTATION";

}  // namespace

// Automatic ordering starts at once only with a stored consent. Accepting the notice merely sends
// the consent TR, and the start then waits for the reply in SetWarning.
void TradepilotView::AskConsent() {
  const std::string agreed = terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, kConsentTag);
  TP_LOG(u8"이미 동의했는지 여부: [%s] ( 1:동의, 0:동의안함)", agreed.c_str());
  if (winport::ToInt(agreed) == 1) {
    InitAutoOrder();
    return;
  }
  RiskNoticeDlg notice;
  if (notice.DoModal() == winport::IDOK) {
    CommWarning();
  } else {
    CloseParentFrame();
  }
}

void TradepilotView::CommWarning() {
  const std::string user_id = terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "USER_ID");
  terminal::TrRequestList requests;
  requests.push_back(BuildConsentRequest(hwnd(), m_nMajorID, user_id, m_strMediaCode));
  // The result is only logged; a failed request starts nothing, since InitAutoOrder depends on the
  // reply.
  const char result = terminal::CommRequestData(hwnd(), std::move(requests), 0, 0, -1, 1);
  TP_LOG(u8"CommWarning [%d]", result);
}

void TradepilotView::SetWarning(const terminal::TR_REPLY_INFO* reply) {
  TP_LOG(u8"<<<<동의여부확인>>>> SetWarning");
  if (!reply) return;
  const std::optional<char> flag = ConsentFlag(*reply);
  const std::string flag_text = flag ? std::string(1, *flag) : std::string();
  TP_LOG(u8"동의 : [%s]", flag_text.c_str());
  // A reply without a flag compares unequal to '1' and so is handled like a refusal. A null reply
  // has already returned above, neither starting nor closing anything.
  if (flag == '1') {
    InitAutoOrder();
    terminal::VQLink_SetLinkTagData(terminal::kSharedMainKey, kConsentTag, "1");
    return;
  }
  winport::MessageBox(hwnd(), cp949(u8"위험공지에 동의하신 후에 사용하실수 있습니다."), cp949(u8"TS자동주문"));
  CloseParentFrame();
}

// The close is posted, not sent, so the calling handler returns before the frame starts to close
// and take this view with it.
void TradepilotView::CloseParentFrame() {
  const winport::HWND frame = terminal::GetFrameWnd(winport::GetParent(hwnd()));
  if (frame) winport::PostMessage(frame, winport::WM_CLOSE);
}

void TradepilotView::InitAutoOrder() {
  TP_LOG(u8"자동주문 초기화");
  order_control_.Invoke(terminal::dispid::kTSOrderStart);
  RegisterOrderNotices();
  RequestAllQuotes();
  std::string lists;  // the code picker's answer is not needed
  terminal::CodePicker_Prepare(&lists, 0, 1, 1, 0, "");
  // The forced square compares times to the minute; a tick every 10 seconds gives about six checks
  // within each minute.
  winport::SetTimer(hwnd(), kForcedSquareTimer, kForcedSquarePeriodMs);
  if (terminal::CConfigData::Instance().GetTSMatching() != 0) {
    // The link-mode check comes through a timer message, so this start-up finishes before it runs.
    m_nTSMatchingTimer = static_cast<int>(winport::SetTimer(hwnd(), kTSMatchingTimer, kTSMatchingDelayMs));
  }
  auto_order_started_ = true;
}

}  // namespace tradepilot
