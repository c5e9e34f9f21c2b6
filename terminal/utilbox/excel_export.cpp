// CUtil::SaveExcelFile: a grid's cells as a tab-separated sheet that Excel
// opens, in the run-time path's "\user\excel\" folder.
#include <string>

#include "terminal/controls/vq_grid.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/utilbox/util.h"
#include "winport/file.h"

namespace terminal {
namespace {

// A file name keeps no folder and no character a file name cannot hold.
std::string FileNameFrom(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos && static_cast<unsigned char>(c) >= 0x20) {
      out.push_back(c);
    }
  }
  return out == "." || out == ".." ? std::string() : out;
}

std::string OneCell(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

int CUtil::SaveExcelFile(VQGrid* grid, int col1, int row1, int col2, int row2, int, std::string_view name) {
  const std::string file_name = FileNameFrom(name);
  if (!grid || file_name.empty() || col1 < 1 || row1 < 1 || col2 < col1) return 0;
  std::string sheet;
  for (int row = row1 == 1 ? 0 : row1; row <= row2; ++row) {
    for (int col = col1; col <= col2; ++col) {
      if (col > col1) sheet += '\t';
      sheet += OneCell(grid->CellText(col, row));
    }
    sheet += "\r\n";
  }
  const std::string file = GetRunTimePath() + "\\user\\excel\\" + file_name + ".xls";
  return winport::WriteFileAtomically(file, sheet, winport::FileMode::kShared).ok() ? 1 : 0;
}

}  // namespace terminal
