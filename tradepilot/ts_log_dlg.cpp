/*
 * Shows one day of the screen's log in a grid. OnInitDialog builds the controls and sets the
 * calendar to today. A click on the query button reaches OnControlEvent, which calls LoadLog; that
 * reads the calendar's text, checks it and hands the grid a file path to load. Opening the dialog
 * loads nothing by itself, and resizing only moves the background and stretches the grid.
 */
#include "ts_log_dlg.h"

#include <algorithm>

#include "page_grid.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/request_order.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;
namespace dispid = terminal::dispid;

namespace {

// A calendar date within the calendar's range.
bool IsLogDate(std::string_view date) {
  // Plain string comparison gives date order here because both sides have eight digits. The digit
  // test runs first, so text such as "2024-1-1" is refused before the range is looked at.
  return date.size() == 8 && std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         date >= "19700101" && date <= "20381231";
}

}  // namespace

TSLogDlg::TSLogDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent) {}

// The body runs before the member controls are destroyed, so the window goes while their objects
// still exist.
TSLogDlg::~TSLogDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool TSLogDlg::OnInitDialog() {
  const winport::HWND self = hwnd();
  background_.CreateChild("VQLabel", self, kBackgroundId, winport::RECT{0, 0, 800, 330});
  date_label_.CreateChild("VQLabel", self, kDateLabelId, winport::RECT{4, 4, 40, 24}, cp949(u8"날짜"));
  calendar_.CreateChild("VQCalendar", self, kCalendarId, winport::RECT{42, 4, 140, 24});
  calendar_.SetProperty(dispid::kText, terminal::TodayText());
  query_button_.CreateChild("VQButton", self, kQueryButtonId, winport::RECT{144, 4, 194, 24}, cp949(u8"조회"));
  grid_.CreateChild("VQGrid", self, kGridId, winport::RECT{4, 30, 796, 326});
  grid_.SetColumns({"Index", cp949(u8"시간"), cp949(u8"유형"), cp949(u8"메세지"), cp949(u8"라인")});
  return true;
}

void TSLogDlg::LoadLog() {
  // The button stays disabled during the load and is enabled again on both paths, also when the
  // date is refused.
  winport::EnableWindow(query_button_.hwnd(), winport::FALSE);
  const std::string date = winport::VariantToString(calendar_.GetProperty(dispid::kText));
  if (IsLogDate(date)) {
    grid_.Invoke(dispid::kGridLoadFile, {terminal::GetRunTimePath() + "\\user\\log\\" + date + ".txt"});
  }
  winport::EnableWindow(query_button_.hwnd(), winport::TRUE);
}

void TSLogDlg::OnControlEvent(winport::UINT control_id, int event, std::vector<winport::Variant>&) {
  if (control_id == kQueryButtonId && event == dispid::kClick) LoadLog();
}

winport::LRESULT TSLogDlg::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  // A size message can come before OnInitDialog has made the grid; it then goes to the base class.
  if (message == winport::WM_SIZE && grid_.hwnd()) {
    const int width = winport::LOWORD(static_cast<winport::DWORD>(lParam));
    const int height = winport::HIWORD(static_cast<winport::DWORD>(lParam));
    winport::MoveWindow(background_.hwnd(), 0, 0, width, height);
    StretchGrid(grid_, width, height);
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace tradepilot
