// CUtil::SaveExcelFile: a grid's cells as an Excel workbook (.xlsx) in the
// run-time path's "\user\excel\" folder.
//
// libxlsxwriter writes the workbook to a file of its own beside the sheet;
// its bytes then replace the sheet in one step through winport, so a reader
// never meets half a workbook and a failed save leaves the earlier sheet.
#include <xlsxwriter.h>

#include <string>

#include "terminal/controls/vq_grid.h"
#include "terminal/linkboard/linkboard.h"
#include "terminal/utilbox/util.h"
#include "winport/os/file.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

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

// Writes the cells into a new workbook at `host_file` (one sheet, cell A1
// holding the first cell); false when the library refuses a cell or the file.
bool WriteWorkbook(const std::string& host_file, VQGrid& grid, int col1, int first_row, int col2, int row2) {
  lxw_workbook* workbook = workbook_new(host_file.c_str());
  if (!workbook) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  bool written = sheet != nullptr;
  for (int row = first_row; written && row <= row2; ++row) {
    for (int col = col1; written && col <= col2; ++col) {
      const std::string text = grid.CellText(col, row);
      if (text.empty()) continue;
      // The grid holds CP949; a workbook's strings are UTF-8.
      written = worksheet_write_string(sheet, static_cast<lxw_row_t>(row - first_row),
                                       static_cast<lxw_col_t>(col - col1), winport::utf8(text).c_str(),
                                       nullptr) == LXW_NO_ERROR;
    }
  }
  const lxw_error closed = workbook_close(workbook);
  return written && closed == LXW_NO_ERROR;
}

}  // namespace

int CUtil::SaveExcelFile(VQGrid* grid, int col1, int row1, int col2, int row2, int, std::string_view name) {
  const std::string file_name = FileNameFrom(name);
  if (!grid || file_name.empty() || col1 < 1 || row1 < 1 || col2 < col1) return 0;
  const std::string folder = GetRunTimePath() + "\\user\\excel\\";
  const std::string sheet = folder + file_name + ".xlsx";
  const std::string part = sheet + ".part";
  if (!winport::CreateFolders(folder).ok()) return 0;
  // The header row 0 comes first when the block starts at the first data row.
  const bool built = WriteWorkbook(winport::MapPath(part).string(), *grid, col1, row1 == 1 ? 0 : row1, col2, row2);
  const winport::FileResult<std::string> bytes =
      built ? winport::ReadWholeFile(part) : winport::FileResult<std::string>(std::string());
  winport::RemoveFile(part);
  if (!built || !bytes.ok()) return 0;
  return winport::WriteFileAtomically(sheet, *bytes, winport::FileMode::kShared).ok() ? 1 : 0;
}

}  // namespace terminal
