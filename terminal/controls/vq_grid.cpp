/*
 * Models a spreadsheet grid as a sparse map of cells keyed by column and row, with row 0 for
 * headers and data from row 1. A caller first sets the column and row properties, then reads or
 * writes the cell at that position, or formats a block reaching to the second corner. Methods
 * clear, delete, search or load rows, and the User methods move the active row and fire events.
 * The row limit is kept apart from the cells, so code that removes rows must adjust both.
 */
#include "terminal/controls/vq_grid.h"

#include <algorithm>
#include <sstream>

#include "terminal/logbook/logbook.h"
#include "winport/os/file.h"

namespace terminal {

using winport::Variant;
using winport::VariantToInt;

namespace {

// Grids of the screens hold a few thousand rows; a request beyond this is a
// mistake, not a wish for memory.
constexpr int kMaxGridRows = 1'000'000;

// Clamps before narrowing, so a huge 64-bit value cannot wrap in the int. Every negative becomes
// -1, which SearchCol takes as "no last row".
int ToIndex(const Variant& v) { return static_cast<int>(std::clamp<std::int64_t>(VariantToInt(v), -1, kMaxGridRows)); }

}  // namespace

void VQGrid::SetColumns(const std::vector<std::string>& headers) {
  max_cols_ = static_cast<int>(headers.size());
  for (int col = 1; col <= max_cols_; ++col) At(col, 0).text = headers[static_cast<std::size_t>(col - 1)];
}

std::string VQGrid::CellText(int col, int row) const {
  const GridCell* cell = Cell(col, row);
  return cell ? cell->text : std::string();
}

const GridCell* VQGrid::Cell(int col, int row) const {
  auto it = cells_.find({col, row});
  return it == cells_.end() ? nullptr : &it->second;
}

void VQGrid::SetCellText(int col, int row, std::string text) {
  At(col, row).text = std::move(text);
  max_cols_ = std::max(max_cols_, col);
  // The limits only grow here; DeleteRows, SetMaxRows and LoadFile are what lower max_rows_.
  max_rows_ = std::max(max_rows_, row);
}

int VQGrid::DataRows() const {
  int last = 0;
  for (const auto& [at, cell] : cells_) {
    // Counts text only: a cell that merely carries a format, or whose text was cleared, does not
    // extend the data, though max_rows_ may be larger.
    if (at.second > 0 && !cell.text.empty()) last = std::max(last, at.second);
  }
  return last;
}

int VQGrid::DataCols() const {
  int last = 0;
  for (const auto& [at, cell] : cells_) {
    if (at.second > 0 && !cell.text.empty()) last = std::max(last, at.first);
  }
  return last;
}

void VQGrid::SelectRow(int row, bool selected) {
  if (selected) selected_rows_.insert(row);
  else selected_rows_.erase(row);
}

void VQGrid::UserClick(int col, int row) {
  active_row_ = row;
  FireEvent(dispid::kGridClick, {Variant(std::int64_t{col}), Variant(std::int64_t{row})});
}

void VQGrid::UserDoubleClick(int col, int row) {
  active_row_ = row;
  FireEvent(dispid::kGridDoubleClick, {Variant(std::int64_t{col}), Variant(std::int64_t{row})});
}

void VQGrid::UserMoveToRow(int row) {
  const int old_row = active_row_;
  if (row == old_row) return;
  // Set before the event, so a handler reading the active row gets the new one; the row being left
  // comes as the first argument.
  active_row_ = row;
  FireEvent(dispid::kGridRowLeave, {Variant(std::int64_t{old_row}), Variant(std::int64_t{row})});
}

std::optional<Variant> VQGrid::OnGetProperty(int id) {
  switch (id) {
    case dispid::kGridCellText:
      return Variant(CellText(col_, row_));
    case dispid::kGridDataCols:
      return Variant(std::int64_t{DataCols()});
    case dispid::kGridDataRows:
      return Variant(std::int64_t{DataRows()});
    case dispid::kGridMaxCols:
      return Variant(std::int64_t{max_cols_});
    case dispid::kGridMaxRows:
      return Variant(std::int64_t{max_rows_});
    case dispid::kGridActiveRow:
      return Variant(std::int64_t{active_row_});
    case dispid::kGridRowSelected:
      // Answers for the row set last through kGridRow, not for the active row.
      return Variant(selected_rows_.contains(row_));
    default:
      return std::nullopt;
  }
}

void VQGrid::OnSetProperty(int id, const Variant& value) {
  switch (id) {
    case dispid::kGridCol:
      col_ = ToIndex(value);
      return;
    case dispid::kGridRow:
      row_ = ToIndex(value);
      return;
    case dispid::kGridCol2:
      col2_ = ToIndex(value);
      return;
    case dispid::kGridRow2:
      row2_ = ToIndex(value);
      return;
    case dispid::kGridBlockMode:
      block_mode_ = winport::VariantToBool(value);
      return;
    case dispid::kGridCellText:
      SetCellText(col_, row_, winport::VariantToString(value));
      return;
    case dispid::kGridMaxRows:
      SetMaxRows(ToIndex(value));
      return;
    case dispid::kGridCellKind:
    case dispid::kGridAlignment:
    case dispid::kGridForeColour:
    case dispid::kGridBackColour:
      ApplyFormat(id, VariantToInt(value));
      return;
    default:
      return;
  }
}

void VQGrid::ApplyFormat(int id, std::int64_t value) {
  // A second corner before the first is not swapped: col_ 3 with col2_ 1 formats column 3 alone.
  // Outside block mode the second corner is ignored.
  const int last_col = block_mode_ ? std::max(col_, col2_) : col_;
  const int last_row = block_mode_ ? std::max(row_, row2_) : row_;
  for (int col = col_; col <= last_col; ++col) {
    for (int row = row_; row <= last_row; ++row) {
      GridCell& cell = At(col, row);
      if (id == dispid::kGridCellKind) cell.kind = value;
      else if (id == dispid::kGridAlignment) cell.alignment = value;
      else if (id == dispid::kGridForeColour) cell.fore_colour = value;
      else cell.back_colour = value;
    }
  }
}

Variant VQGrid::OnInvoke(int id, const std::vector<Variant>& args) {
  if (id == dispid::kGridClearRange && args.size() >= 5) {
    // ToIndex bounds each number, so sums such as row + count in DeleteRows stay within 2,000,000
    // and cannot overflow.
    ClearRange(ToIndex(args[0]), ToIndex(args[1]), ToIndex(args[2]), ToIndex(args[3]), winport::VariantToBool(args[4]));
  } else if (id == dispid::kGridDeleteRows && args.size() >= 2) {
    DeleteRows(ToIndex(args[0]), ToIndex(args[1]));
  } else if (id == dispid::kGridSearchCol && args.size() >= 4) {
    return Variant(std::int64_t{SearchCol(ToIndex(args[0]), ToIndex(args[1]), ToIndex(args[2]),
                                          winport::VariantToString(args[3]))});
  } else if (id == dispid::kGridLoadFile && !args.empty()) {
    return Variant(LoadFile(winport::VariantToString(args[0])));
  }
  return {};
}

void VQGrid::ClearRange(int col, int row, int col2, int row2, bool data_only) {
  // Walks the stored cells rather than the range, so a huge range over a sparse grid costs no more
  // than a small one.
  for (auto it = cells_.begin(); it != cells_.end();) {
    const auto [c, r] = it->first;
    // Row 0 holds the headers of the grid's design; a clear leaves them.
    if (c < col || c > col2 || r < row || r > row2 || r == 0) {
      ++it;
    } else if (data_only) {
      // Keeps the cell for its kind, alignment and colours; the other branch drops these with the
      // text.
      it->second.text.clear();
      ++it;
    } else {
      it = cells_.erase(it);
    }
  }
}

void VQGrid::DeleteRows(int row, int count) {
  if (row < 1 || count < 1) return;
  std::map<std::pair<int, int>, GridCell> kept;
  for (auto& [at, cell] : cells_) {
    const auto [c, r] = at;
    if (r >= row && r < row + count) continue;
    // Keys cannot be changed inside a map, hence the rebuild. Deleting 3 rows at row 4 drops 4 to
    // 6, and row 7 becomes 4.
    kept[{c, r >= row + count ? r - count : r}] = std::move(cell);
  }
  cells_ = std::move(kept);
  std::set<int> selected;
  for (int r : selected_rows_) {
    if (r < row) selected.insert(r);
    else if (r >= row + count) selected.insert(r - count);
  }
  selected_rows_ = std::move(selected);
  // Only deleted rows within the limit count: with 10 rows, deleting 5 from row 9 removes two and
  // leaves 8; starting at row 12 leaves 10.
  max_rows_ = std::max(0, max_rows_ - std::min(count, std::max(0, max_rows_ - row + 1)));
}

int VQGrid::SearchCol(int col, int after, int last, const std::string& text) const {
  const int end = last < 0 ? max_rows_ : std::min(last, max_rows_);
  // Starts below `after` and never on the header row, so passing the last hit finds the next one.
  // An absent cell reads as "", so searching for empty text matches it.
  for (int row = std::max(after + 1, 1); row <= end; ++row) {
    if (CellText(col, row) == text) return row;
  }
  return -1;
}

bool VQGrid::LoadFile(const std::string& windows_path) {
  FFlushLog();  // the daily log is the file the log viewer loads
  const winport::FileResult<std::string> file = winport::ReadWholeFile(windows_path);
  // Returns before anything is cleared, so a failed read leaves the grid as it was.
  if (!file.ok()) return false;
  std::istringstream in(*file);
  ClearRange(1, 1, std::max(max_cols_, 1), std::max(max_rows_, 1), false);
  int row = 0;
  std::string line;
  while (row < kMaxGridRows && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++row;
    std::istringstream fields(line);
    std::string field;
    // Adjacent tabs give an empty field and keep later columns in place: "a", tab, tab, "b" puts b
    // in column 3. A blank line stores no cells but still takes a row.
    for (int col = 1; std::getline(fields, field, '\t'); ++col) SetCellText(col, row, field);
  }
  // SetCellText never lowers the limit, so a file shorter than the previous contents needs this
  // assignment.
  max_rows_ = row;
  return true;
}

void VQGrid::SetMaxRows(int rows) {
  max_rows_ = std::max(0, rows);
  // Row 0 is never above the limit, so headers survive even a limit of 0. Raising the limit
  // creates no cells.
  std::erase_if(cells_, [&](const auto& entry) { return entry.first.second > max_rows_; });
  std::erase_if(selected_rows_, [&](int r) { return r > max_rows_; });
}

}  // namespace terminal
