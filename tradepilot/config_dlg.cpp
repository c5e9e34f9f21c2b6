/*
 * Moves the order settings between the shared CConfigData and the page's controls, and deletes
 * stored order logs. OnCreatePage makes the controls first and then calls LoadSettings, which
 * fills them from the store. Edits stay in the controls until Save checks the retention term,
 * copies all values into the shared configuration and has it stored. DeleteOrderLog works apart
 * from that: it uses the two date controls and the user's identity, and is refused while the view
 * is sending orders.
 */
#include "config_dlg.h"

#include <string>

#include "number_text.h"
#include "page_colours.h"
#include "page_command.h"
#include "screen_log.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal/utilbox/window_registry.h"
#include "tradepilot_view.h"
#include "winport/shell/file_dialog.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

// Lists the boxes whose windows OnCreatePage creates. A check id used elsewhere but absent here
// would make checks_[id] insert a box that has no window.
constexpr winport::UINT kCheckIds[] = {ConfigDlg::kBatchSquareCheckId, ConfigDlg::kAlarmAutoCheckId,
                                       ConfigDlg::kAlarmSemiAutoCheckId, ConfigDlg::kTSMatchingCheckId,
                                       ConfigDlg::kAutoDeleteCheckId};
constexpr winport::UINT kHeadingIds[] = {14080, 14086, 14090, 14093, 14095, 14096};

// Reduces any nonzero state to 1, so the configuration receives only 0 or 1; SetCheck does the
// same in the other direction.
int On(terminal::VQCheckBox& check) { return check.state() != 0 ? 1 : 0; }

void SetCheck(terminal::VQCheckBox& check, int state) {
  check.SetProperty(terminal::dispid::kCheckSet, std::int64_t{state != 0 ? 1 : 0});
}

void Tell(winport::HWND owner, std::u8string_view text, winport::UINT icon) {
  winport::MessageBox(owner, cp949(text), cp949(u8"환경설정"), icon);
}

}  // namespace

bool ConfigDlg::OnCreatePage() {
  for (winport::UINT id : kCheckIds) checks_[id].CreateChild("VQCheckBox", hwnd(), id);
  const std::pair<winport::UINT, const char8_t*> captions[] = {
      {kBatchSquareCheckId, u8"일괄청산 주문가격 설정"}, {kAlarmAutoCheckId, u8"자동주문 전송시"},
      {kAlarmSemiAutoCheckId, u8"반자동 주문 전송시"},   {kTSMatchingCheckId, u8"TS 계좌 매칭"},
      {kAutoDeleteCheckId, u8"보관기간 지난 자료 자동삭제"}};
  for (const auto& [id, caption] : captions) checks_[id].set_text(cp949(caption));
  for (winport::UINT id : kHeadingIds) {
    headings_[id].CreateChild("VQLabel", hwnd(), id);
    PaintCaption(headings_[id]);
  }
  background_.CreateChild("VQLabel", hwnd(), kBackgroundLabelId);
  price_type_.CreateChild("VQCombo", hwnd(), kBatchSquarePriceId);
  alarm_auto_file_.CreateChild("VQMaskEdit", hwnd(), kAlarmAutoFileId);
  alarm_semi_auto_file_.CreateChild("VQMaskEdit", hwnd(), kAlarmSemiAutoFileId);
  term_.CreateChild("VQEdit", hwnd(), kTermEditId);
  from_date_.CreateChild("VQCalendar", hwnd(), kFromDateId);
  to_date_.CreateChild("VQCalendar", hwnd(), kToDateId);
  save_button_.CreateChild("VQButton", hwnd(), kSaveButtonId);
  save_button_.set_text(cp949(u8"저장"));
  delete_button_.CreateChild("VQButton", hwnd(), kDeleteButtonId);
  delete_button_.set_text(cp949(u8"데이터 삭제"));
  auto_browse_button_.CreateChild("VQButton", hwnd(), kAlarmAutoBrowseId);
  semi_auto_browse_button_.CreateChild("VQButton", hwnd(), kAlarmSemiAutoBrowseId);
  auto_browse_button_.set_text("...");
  semi_auto_browse_button_.set_text("...");
  // The position in this list is what Save stores as the price type and LoadSettings selects
  // again. Reordering the items or inserting one in between would change the meaning of settings
  // already saved.
  for (const char8_t* type : {u8"시장가", u8"현재가", u8"상대1호가", u8"상대2호가", u8"상대3호가"}) {
    price_type_.AddItem(cp949(type));
  }
  // Comes last because it writes into the controls and selects a combo item, which must exist by
  // then.
  LoadSettings();
  return true;
}

void ConfigDlg::LoadSettings() {
  // Refreshes the shared configuration from the store first; the lines below only copy its values
  // to the controls.
  terminal::CUserDataMng::Instance().LoadOrderConfigData();
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  SetCheck(checks_[kBatchSquareCheckId], config.GetBatchSquare());
  price_type_.SetProperty(terminal::dispid::kComboSelSet, std::int64_t{config.GetBatchSquarePriceType()});
  SetCheck(checks_[kTSMatchingCheckId], config.GetTSMatching());
  SetCheck(checks_[kAutoDeleteCheckId], config.GetAutoDelete());
  term_.set_text(std::to_string(config.GetPreserveTerm()));
  SetCheck(checks_[kAlarmAutoCheckId], config.GetAlarmAuto());
  SetCheck(checks_[kAlarmSemiAutoCheckId], config.GetAlarmSemiAuto());
  alarm_auto_file_.set_text(config.GetAlarmAutoFile());
  alarm_semi_auto_file_.set_text(config.GetAlarmSemiAutoFile());
}

void ConfigDlg::Save() {
  const std::string term = term_.text();
  // Automatic deletion counts the term back from today: 0 or text would delete today's log.
  if (!IsPositiveWholeNumber(term)) {
    Tell(hwnd(), u8"보관기간은 1 이상의 개월 수로 입력하십시요.", winport::MB_ICONWARNING);
    return;
  }
  terminal::CConfigData& config = terminal::CConfigData::Instance();
  const int price_type = price_type_.selected();
  config.SetBatchSquare(On(checks_[kBatchSquareCheckId]));
  config.SetBatchSquarePriceType(price_type);
  config.SetTSMatching(On(checks_[kTSMatchingCheckId]));
  config.SetAlarmAuto(On(checks_[kAlarmAutoCheckId]));
  config.SetAlarmSemiAuto(On(checks_[kAlarmSemiAutoCheckId]));
  config.SetAlarmAutoFile(alarm_auto_file_.text());
  config.SetAlarmSemiAutoFile(alarm_semi_auto_file_.text());
  config.SetAutoDelete(On(checks_[kAutoDeleteCheckId]));
  config.SetPreserveTerm(winport::ToInt(term));
  // Stores everything set above in one call. Only a result of 1 counts as success; it decides
  // which message ends the method.
  const bool saved = terminal::CUserDataMng::Instance().SaveOrderConfigData() == 1;

  TP_LOG(u8"[환경설정]");
  // The log takes its values after the setters have run and is written whether or not the store
  // succeeded.
  if (config.GetBatchSquare() != 0) {
    TP_LOG(u8"[환경설정] 일괄청산 가격 :[%s]", price_type_.selected_text().c_str());
  } else {
    TP_LOG(u8"[환경설정] 일괄청산 가격 설정 안함");
  }
  if (config.GetTSMatching() != 0) {
    TP_LOG(u8"[환경설정] TS Matching설정");
  } else {
    TP_LOG(u8"[환경설정] TS Matching설정 안함");
  }
  if (config.GetAutoDelete() != 0) {
    TP_LOG(u8"[환경설정] 자동삭제 :[%s]개월", term.c_str());
  } else {
    TP_LOG(u8"[환경설정] 자동삭제 설정안함 ");
  }
  if (config.GetAlarmAuto() != 0) {
    TP_LOG(u8"[환경설정] 자동주문 경보음 :[%s]", config.GetAlarmAutoFile().c_str());
  } else {
    TP_LOG(u8"[환경설정] 자동주문 경보음 설정안함 ");
  }
  if (config.GetAlarmSemiAuto() != 0) {
    TP_LOG(u8"[환경설정] 반자동주문 경보음 :[%s]", config.GetAlarmSemiAutoFile().c_str());
  } else {
    TP_LOG(u8"[환경설정] 반자동주문 경보음 설정안함 ");
  }
  if (saved) {
    Tell(hwnd(), u8"저장되었습니다.", winport::MB_ICONINFORMATION);
  } else {
    Tell(hwnd(), u8"저장에 실패하였습니다.", winport::MB_ICONWARNING);
  }
}

// Runs its checks in order of sending state, date range and user's consent; each failure returns
// before the button is disabled or anything is deleted.
void ConfigDlg::DeleteOrderLog() {
  if (MainFormSending()) {
    Tell(hwnd(), u8"자동주문 전송중입니다.", winport::MB_ICONEXCLAMATION);
    return;
  }
  const std::string from = from_date_.text();
  const std::string to = to_date_.text();
  // Compares text, which matches calendar order only for dates of fixed width with the year first.
  // Equal dates pass, so a single day can be deleted.
  if (from > to) {
    Tell(hwnd(), u8"입력 날짜에 오류가 있습니다.", winport::MB_ICONEXCLAMATION);
    return;
  }
  if (winport::MessageBox(hwnd(), cp949(u8"데이터를 삭제하시겠습니까? 삭제 후에는 복구할 수 없습니다."),
                          cp949(u8"환경설정"), winport::MB_OKCANCEL | winport::MB_ICONINFORMATION) != winport::IDOK) {
    return;
  }
  // Disabled during the deletion and the reload. No path between here and the enabling call
  // returns early; a new one would have to enable the button itself.
  winport::EnableWindow(delete_button_.hwnd(), 0);
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  // Six zeros and six nines are the lowest and highest six-digit endings, so both the first and
  // the last day are covered in full.
  terminal::CUserDataMng::Instance().DeleteOrderLog(from + "000000", to + "999999", config.GetSecurities(),
                                                    config.GetUserId());
  TP_LOG(u8"주문데이터 삭제 시작날짜:[%s] - 끝날짜:[%s]", from.c_str(), to.c_str());
  // The page is looked up by name and may not exist, in which case there is nothing to reload.
  // SendMessage returns only after the page has handled the command, so the button comes back
  // after that.
  if (winport::Window* order_log = terminal::FGetWindowObject("OrderLogDlg")) {
    winport::SendMessage(order_log->hwnd(), UM_PAGE_COMMAND, kPageShow, 0);
  }
  winport::EnableWindow(delete_button_.hwnd(), 1);
}

// Changes only the text of the given edit; the path reaches the configuration with the next Save.
// Cancelling the file dialog keeps the old path.
void ConfigDlg::ChooseWaveFile(terminal::VQMaskEdit& path) {
  winport::OPENFILENAME request;
  request.hwndOwner = hwnd();
  request.filter = "Wave Files (*.wav)|*.wav|All Files (*.*)|*.*||";
  request.flags = winport::OFN_HIDEREADONLY | winport::OFN_OVERWRITEPROMPT;
  if (winport::GetOpenFileName(&request)) path.set_text(request.file);
}

bool ConfigDlg::MainFormSending() const {
  // A missing parent, or one that is not a TradepilotView, gives a null pointer and counts as not
  // sending.
  const auto* view = dynamic_cast<TradepilotView*>(winport::FromHandle(winport::GetParent(hwnd())));
  return view && view->sending();
}

// The two browse buttons share ChooseWaveFile and differ only in the edit they pass. Events other
// than clicks are ignored.
void ConfigDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>&) {
  if (dispid != terminal::dispid::kClick) return;
  if (control_id == kSaveButtonId) Save();
  if (control_id == kDeleteButtonId) DeleteOrderLog();
  if (control_id == kAlarmAutoBrowseId) ChooseWaveFile(alarm_auto_file_);
  if (control_id == kAlarmSemiAutoBrowseId) ChooseWaveFile(alarm_semi_auto_file_);
}

winport::LRESULT ConfigDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  // The base class handles the message first, so the background is stretched after the page's own
  // resize handling; its result is returned unchanged.
  const winport::LRESULT result = TabPage::WindowProc(message, wParam, lParam);
  if (message == winport::WM_SIZE) StretchBackground(background_, hwnd());
  return result;
}

}  // namespace tradepilot
