/*
 * Lets the user choose a link mode for each strategy in a two-column either-or grid. OnInitDialog
 * fills one row per strategy from the shared strategy list, and clicks in OnControlEvent move the
 * mark between the two mode columns. These edits live in the grid's cells alone until Save reads
 * them back and writes them to the list, so the cells are the dialog's whole working state.
 */
#include "ts_matching_dlg.h"

#include "screen_log.h"
#include "terminal/userstore/strategy_data.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {
// Columns and rows count from 1 here; column 1 holds the strategy name, which Save uses as its
// key.
constexpr int kNewColumn = 2;
constexpr int kContinuousColumn = 3;
}  // namespace

TSMatchingDlg::TSMatchingDlg(winport::HWND parent) : winport::Dialog(kTemplateId, parent) {
  set_caption(cp949(u8"TS연결정보"));
}

TSMatchingDlg::~TSMatchingDlg() {
  if (hwnd()) winport::DestroyWindow(hwnd());
}

bool TSMatchingDlg::OnInitDialog() {
  new_note_.CreateChild("Static", hwnd(), kNewNoteId);
  continuous_note_.CreateChild("Static", hwnd(), kContinuousNoteId);
  grid_.CreateChild("VQGrid", hwnd(), kGridId);
  save_button_.CreateChild("VQButton", hwnd(), kSaveButtonId);
  cancel_button_.CreateChild("VQButton", hwnd(), kCancelButtonId);
  save_button_.set_text(cp949(u8"저장"));
  cancel_button_.set_text(cp949(u8"취소"));
  grid_.SetColumns({cp949(u8"전략"), cp949(u8"신규적용"), cp949(u8"연속적용")});
  new_note_.set_text(cp949(u8"\n[TS거래 신규연결]\n"
                           u8"        ☞ 최초 연결 후 TS 매매관련 시그널이\n"
                           u8"\t포지션 청산(0)이 된 이후 진입 연결.\n"
                           u8"\t(최초 연결 시 TS 포지션 인정 안 함)\n"));
  continuous_note_.set_text(cp949(u8"\n[TS거래 연속연결]\n"
                                  u8"        ☞ 최초 연결 후 TS 매매관련 시그널에\n"
                                  u8"\t대하여 모두 진입.\n"
                                  u8"\t(최초 연결 시 TS 포지션 인정)\n"));
  const terminal::CStrategyList& list = terminal::CStrategyList::Instance();
  // One row per strategy, set before the cells are filled. Save later walks the same rows through
  // max_rows.
  grid_.SetProperty(terminal::dispid::kGridMaxRows, std::int64_t{list.GetCount()});
  const std::string linked = cp949(u8"연결");
  for (int i = 0; i < list.GetCount(); ++i) {
    const std::string name = list.GetStrategyName(i);
    const terminal::CStrategyData* strategy = list.GetStrategy(name);
    // Only the exact text "신규연결" counts as new. An empty or other mode, or a name that finds no
    // strategy, is marked as continuous, and saving without a click then stores "연속연결" for a
    // strategy that had an empty mode.
    const bool fresh = strategy && strategy->LinkMode == cp949(u8"신규연결");
    grid_.SetCellText(1, i + 1, name);
    grid_.SetCellText(kNewColumn, i + 1, fresh ? linked : "");
    grid_.SetCellText(kContinuousColumn, i + 1, fresh ? "" : linked);
  }
  return true;
}

void TSMatchingDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>& args) {
  if (control_id == kGridId && dispid == terminal::dispid::kGridClick && args.size() >= 2) {
    const int col = static_cast<int>(winport::VariantToInt(args[0]));
    const int row = static_cast<int>(winport::VariantToInt(args[1]));
    // Strategies start at row 1, and the name column is no choice, so such clicks change nothing.
    if (row < 1 || (col != kNewColumn && col != kContinuousColumn)) return;
    grid_.SetCellText(col, row, cp949(u8"연결"));
    // Clearing the opposite cell keeps exactly one of the two marked. Clicking the marked cell
    // again leaves it marked, so a row can't end up without a mode.
    grid_.SetCellText(col == kNewColumn ? kContinuousColumn : kNewColumn, row, "");
    return;
  }
  if (dispid != terminal::dispid::kClick) return;
  if (control_id == kSaveButtonId) Save();
  if (control_id == kCancelButtonId) EndDialog(winport::IDCANCEL);
}

void TSMatchingDlg::Save() {
  terminal::CStrategyList& list = terminal::CStrategyList::Instance();
  for (int row = 1; row <= grid_.max_rows(); ++row) {
    const std::string name = winport::Trim(grid_.CellText(1, row));
    terminal::CStrategyData* strategy = list.GetStrategy(name);
    // The strategy is looked up again by name; a blank row or a name no longer in the list is
    // skipped and the other rows are still stored.
    if (!strategy) continue;
    // Reading the new column alone is enough: whatever is not marked there is stored as
    // continuous.
    const bool fresh = winport::Trim(grid_.CellText(kNewColumn, row)) == cp949(u8"연결");
    strategy->LinkMode = cp949(fresh ? u8"신규연결" : u8"연속연결");
    TP_LOG(u8"TSMatching 저장>> 전략명:[%s], Matching:[%s]", name.c_str(), strategy->LinkMode.c_str());
    list.UpdateStrategy(name, *strategy);
  }
  EndDialog(winport::IDOK);
}

}  // namespace tradepilot
