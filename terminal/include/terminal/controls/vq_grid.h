// Headless model of the grid control (the spreadsheet of the editors, the
// order-progress pages and the batch dialogs).
//
// Cells are addressed by 1-based column and row; row 0 holds the column
// headers the grid keeps with its design.  The screens drive it by numbers:
// they set the current column and row (22, 102), then read or write the
// current cell's text (-517) and format (18 kind, 168 alignment, -513 and
// -501 colours); with block mode on (12) a format applies to the block from
// the current cell to the second column and row (23, 103).  Reads: 31 and 34
// the last column and row that hold text, 67 and 68 the numbers of columns
// and rows (68 is also set), 3 the active row, 120 whether the current row is
// selected.  Methods: 464 clear a block (column, row, column 2, row 2, data
// only), 471 delete rows (row, count), 500 search a column (column, row after
// which to start, last row or -1, text, flags) giving a row or -1, 483 show a
// cell, 256 load a tab-separated text file (path) giving a boolean.  Events to
// the parent: 5 click (column, row), 11 double click (column, row), 14 row
// left (old row, new row; the new row is active already when it fires).
//
// Every call is recorded as on every Control.  UI thread only.
#ifndef TERMINAL_CONTROLS_VQ_GRID_H_
#define TERMINAL_CONTROLS_VQ_GRID_H_

#include <map>
#include <set>
#include <string>
#include <utility>

#include "winport/shell/activex_control.h"

namespace terminal {

namespace dispid {
constexpr int kGridActiveRow = 3;
constexpr int kGridBlockMode = 12;
constexpr int kGridCellKind = 18;
constexpr int kGridCol = 22;
constexpr int kGridCol2 = 23;
constexpr int kGridDataCols = 31;
constexpr int kGridDataRows = 34;
constexpr int kGridRedraw = 64;
constexpr int kGridMaxCols = 67;
constexpr int kGridMaxRows = 68;
constexpr int kGridRow = 102;
constexpr int kGridRow2 = 103;
constexpr int kGridRowSelected = 120;
constexpr int kGridAlignment = 168;
constexpr int kGridForeColour = -513;
constexpr int kGridBackColour = -501;
constexpr int kGridCellText = -517;
constexpr int kGridLoadFile = 256;
constexpr int kGridClearRange = 464;
constexpr int kGridDeleteRows = 471;
constexpr int kGridShowCell = 483;
constexpr int kGridSearchCol = 500;
constexpr int kGridClick = 5;
constexpr int kGridDoubleClick = 11;
constexpr int kGridRowLeave = 14;
}  // namespace dispid

struct GridCell {
  std::string text;
  std::int64_t kind = 0;
  std::int64_t alignment = 0;
  std::int64_t fore_colour = 0;
  std::int64_t back_colour = 0xFFFFFF;
};

class VQGrid : public winport::Control {
 public:
  // The grid's design: its columns and their headers (row 0).
  void SetColumns(const std::vector<std::string>& headers);

  int max_cols() const { return max_cols_; }
  int max_rows() const { return max_rows_; }
  std::string CellText(int col, int row) const;
  const GridCell* Cell(int col, int row) const;
  void SetCellText(int col, int row, std::string text);
  int DataRows() const;
  int DataCols() const;

  // The user's side: selecting rows, the active row, clicks.
  void SelectRow(int row, bool selected);
  void SetActiveRow(int row) { active_row_ = row; }
  void UserClick(int col, int row);
  void UserDoubleClick(int col, int row);
  // The user moves the active row (by the keyboard): the row-leave event,
  // when the row changes.
  void UserMoveToRow(int row);

 protected:
  std::optional<winport::Variant> OnGetProperty(int id) override;
  void OnSetProperty(int id, const winport::Variant& value) override;
  winport::Variant OnInvoke(int id, const std::vector<winport::Variant>& args) override;

 private:
  GridCell& At(int col, int row) { return cells_[{col, row}]; }
  void ApplyFormat(int id, std::int64_t value);
  void ClearRange(int col, int row, int col2, int row2, bool data_only);
  void DeleteRows(int row, int count);
  int SearchCol(int col, int after, int last, const std::string& text) const;
  bool LoadFile(const std::string& windows_path);
  void SetMaxRows(int rows);

  std::map<std::pair<int, int>, GridCell> cells_;  // (col, row)
  std::set<int> selected_rows_;
  int max_cols_ = 0;
  int max_rows_ = 0;
  int col_ = 1;
  int row_ = 1;
  int col2_ = 1;
  int row2_ = 1;
  bool block_mode_ = false;
  int active_row_ = -1;
};

}  // namespace terminal

#endif  // TERMINAL_CONTROLS_VQ_GRID_H_
