// How the order-progress pages drive their grids: through the grid's numbered
// properties and methods, as the pages of the terminal do (current cell,
// then its text and format), plus the readings they share.  A quantity read
// from a cell drops its thousands separators ("1,250" is 1250).  UI thread.
#ifndef TRADEPILOT_PAGE_GRID_H_
#define TRADEPILOT_PAGE_GRID_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"

namespace tradepilot {

inline constexpr std::int64_t kRed = 0x0000FF;
inline constexpr std::int64_t kBlue = 0xFF0000;
inline constexpr std::int64_t kBlack = 0;
inline constexpr std::int64_t kWhite = 0xFFFFFF;
inline constexpr std::int64_t kHighlight = 0x78DCFF;

enum class Align : std::int64_t { kRight = 1, kCentre = 2 };

// Writes a read-only text cell with its alignment and, when given, its text colour.
void PutCell(terminal::VQGrid& grid, int col, int row, const std::string& text, Align align,
             std::optional<std::int64_t> colour = std::nullopt);
std::string CellAt(terminal::VQGrid& grid, int col, int row);
int UsedRows(terminal::VQGrid& grid);
int UsedCols(terminal::VQGrid& grid);
int RowCount(terminal::VQGrid& grid);
int ColCount(terminal::VQGrid& grid);
void SetRowCount(terminal::VQGrid& grid, int rows);
bool RowSelected(terminal::VQGrid& grid, int row);
// Empties the data rows (texts and formats) and sets the row count to 0.
void ClearRows(terminal::VQGrid& grid);
// The first row after `after` up to `last` whose cell in `col` is `text`; -1 for none.
int SearchColumn(terminal::VQGrid& grid, int col, int after, int last, const std::string& text);
// Gives columns 1 to `cols` of `row` the background `colour`.
void PaintRow(terminal::VQGrid& grid, int row, int cols, std::int64_t colour);
// Stretches `grid` from where it stands to the bottom-right corner (`width`,
// `height`) of its page; returns where it stands now.
winport::RECT StretchGrid(terminal::VQGrid& grid, int width, int height);
// Exports the whole grid under `name` (the utility library's Excel export).
void ExportGrid(terminal::VQGrid& grid, const std::string& name);

// A number of a cell: blanks and thousands separators dropped; 0 for none.
int CellNumber(std::string_view text);
// The text of a number cell without its thousands separators.
std::string WithoutSeparators(std::string_view text);
// An order number as the pages show it: leading zeros dropped ("0000123" is "123").
std::string OrderNumberText(std::string_view text);

// Whether `radio` is checked (its check-state property is 1).
bool IsChecked(terminal::VQRadio& radio);

// The code-selection library's market of `code`: "0300" for a code
// beginning with "1", else "0401".
std::string_view InstrumentMarket(std::string_view code);
// The instrument's name from the code-selection library, trimmed.
std::string InstrumentName(std::string_view code);

}  // namespace tradepilot

#endif  // TRADEPILOT_PAGE_GRID_H_
