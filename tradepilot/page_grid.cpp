/*
 * Wraps the grid control's numbered properties and methods in small cell, row and text helpers.
 * The grid works on a current cell held in its own properties, so the cell helpers first move it
 * and then read or write there. Reading a cell or a row's selection therefore moves it too, and
 * nothing puts it back. The number helpers work on plain text and touch no grid.
 */
#include "page_grid.h"

#include "terminal/codepicker/codepicker.h"
#include "terminal/utilbox/util.h"
#include "winport/base/text.h"

namespace tradepilot {

namespace dispid = terminal::dispid;
using winport::Variant;

namespace {

constexpr std::int64_t kReadOnlyText = 5;

int GetInt(terminal::VQGrid& grid, int id) { return static_cast<int>(winport::VariantToInt(grid.GetProperty(id))); }

void MoveTo(terminal::VQGrid& grid, int col, int row) {
  grid.SetProperty(dispid::kGridCol, std::int64_t{col});
  grid.SetProperty(dispid::kGridRow, std::int64_t{row});
}

}  // namespace

void PutCell(terminal::VQGrid& grid, int col, int row, const std::string& text, Align align,
             std::optional<std::int64_t> colour) {
  MoveTo(grid, col, row);
  grid.SetProperty(dispid::kGridCellKind, kReadOnlyText);
  grid.SetProperty(dispid::kGridAlignment, static_cast<std::int64_t>(align));
  grid.SetProperty(dispid::kGridCellText, text);
  // Without a colour the property is not written, so the text colour is left as it was, not reset
  // to black.
  if (colour) grid.SetProperty(dispid::kGridForeColour, *colour);
}

std::string CellAt(terminal::VQGrid& grid, int col, int row) {
  MoveTo(grid, col, row);
  return winport::VariantToString(grid.GetProperty(dispid::kGridCellText));
}

int UsedRows(terminal::VQGrid& grid) { return GetInt(grid, dispid::kGridDataRows); }
int UsedCols(terminal::VQGrid& grid) { return GetInt(grid, dispid::kGridDataCols); }
int RowCount(terminal::VQGrid& grid) { return GetInt(grid, dispid::kGridMaxRows); }
int ColCount(terminal::VQGrid& grid) { return GetInt(grid, dispid::kGridMaxCols); }

void SetRowCount(terminal::VQGrid& grid, int rows) { grid.SetProperty(dispid::kGridMaxRows, std::int64_t{rows}); }

bool RowSelected(terminal::VQGrid& grid, int row) {
  grid.SetProperty(dispid::kGridRow, std::int64_t{row});
  return winport::VariantToBool(grid.GetProperty(dispid::kGridRowSelected));
}

void ClearRows(terminal::VQGrid& grid) {
  // The extent is read from the grid itself, so the cells are cleared while the row count still
  // stands; only then does the count drop to 0.
  grid.Invoke(dispid::kGridClearRange, {std::int64_t{1}, std::int64_t{1}, std::int64_t{UsedCols(grid)},
                                        std::int64_t{UsedRows(grid)}, false});
  SetRowCount(grid, 0);
}

int SearchColumn(terminal::VQGrid& grid, int col, int after, int last, const std::string& text) {
  return static_cast<int>(winport::VariantToInt(grid.Invoke(
      dispid::kGridSearchCol, {std::int64_t{col}, std::int64_t{after}, std::int64_t{last}, text, std::int64_t{0}})));
}

void PaintRow(terminal::VQGrid& grid, int row, int cols, std::int64_t colour) {
  MoveTo(grid, 1, row);
  grid.SetProperty(dispid::kGridCol2, std::int64_t{cols});
  grid.SetProperty(dispid::kGridRow2, std::int64_t{row});
  // Block mode makes the colour apply to the whole range set above. It is switched off again so
  // that later writes reach a single cell.
  grid.SetProperty(dispid::kGridBlockMode, true);
  grid.SetProperty(dispid::kGridBackColour, colour);
  grid.SetProperty(dispid::kGridBlockMode, false);
}

winport::RECT StretchGrid(terminal::VQGrid& grid, int width, int height) {
  const winport::RECT at = winport::GetWindowRectInParent(grid.hwnd());
  // For a grid at (10, 40) on a page of 800 by 600 the size becomes 790 by 560, and the returned
  // rectangle runs from (10, 40) to (800, 600).
  winport::MoveWindow(grid.hwnd(), at.left, at.top, width - at.left, height - at.top);
  return winport::RECT{at.left, at.top, width, height};
}

void ExportGrid(terminal::VQGrid& grid, const std::string& name) {
  terminal::CUtil::SaveExcelFile(&grid, 1, 1, ColCount(grid), RowCount(grid), 0, name);
}

std::string WithoutSeparators(std::string_view text) {
  std::string plain;
  for (char c : text) {
    if (c != ',') plain.push_back(c);
  }
  return plain;
}

// The temporary string lives until the whole expression ends, so the trimmed view of it is still
// valid inside `ToInt`. Keeping that view in a variable would leave it dangling.
int CellNumber(std::string_view text) { return winport::ToInt(winport::TrimView(WithoutSeparators(text))); }

std::string OrderNumberText(std::string_view text) { return winport::Format("%d", winport::ToInt(text)); }

bool IsChecked(terminal::VQRadio& radio) { return winport::VariantToInt(radio.GetProperty(dispid::kCheckGet)) == 1; }

std::string_view InstrumentMarket(std::string_view code) { return code.starts_with('1') ? "0300" : "0401"; }

std::string InstrumentName(std::string_view code) {
  return std::string(winport::TrimView(terminal::CodePicker_GetName(InstrumentMarket(code), code, 0)));
}

}  // namespace tradepilot
