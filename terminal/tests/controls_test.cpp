// The control models: what the screens set and read back, and the events
// the user's actions raise.
#include <gtest/gtest.h>

#include <memory>

#include "terminal/controls/ts_order.h"
#include "terminal/controls/vq_controls.h"
#include "terminal/controls/vq_grid.h"
#include "terminal/utilbox/util.h"
#include "test_support.h"
#include "winport/testing/faulty_file_system.h"
#include "xlsx_reader.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;
using winport::Variant;

// Drives the control models as a screen would, through properties and methods, and as a user
// would, through the User... calls. Controls are created as children of a Form, which records the
// events they raise, so a test compares a control's state with what its form was told. The grid
// tests add row and column addressing, file loading and workbook export, with exported files read
// back through ReadXlsxCells. Text goes into the controls as CP949 and is expected in UTF-8 in
// workbooks, which is why the expected strings pass through Utf8.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

struct Event {
  UINT control;
  int dispid;
  std::vector<Variant> args;
};

// A form that hosts controls and records their events.
class Form : public RecordingWindow, public winport::ControlEventSink {
 public:
  Form() : RecordingWindow(kTestWindowClass) {}
  void OnControlEvent(UINT control_id, int id, std::vector<Variant>& args) override {
    // The arguments are copied, because the vector belongs to the control that raises the event
    // and the tests look at it later.
    events.push_back({control_id, id, args});
  }
  std::vector<Event> events;
};

class ControlsTest : public SandboxTest {
 protected:
  // Creates the control as a child of the form under the given id, the same id that the form later
  // sees in the control's events.
  template <typename T>
  std::unique_ptr<T> Make(UINT id) {
    auto control = std::make_unique<T>();
    EXPECT_TRUE(control->CreateChild("VQControl", form_.hwnd(), id));
    return control;
  }
  Form form_;
};

TEST_F(ControlsTest, ComboKeepsItsItemsAndSelection) {
  auto combo = Make<VQCombo>(3052);
  for (const char8_t* item : {u8"시장가", u8"현재가", u8"상대1호가"}) {
    combo->Invoke(dispid::kComboAddItem, {Variant(winport::cp949(item))});
  }
  // Adding items selects none of them; -1 stands for no selection.
  EXPECT_EQ(winport::VariantToInt(combo->GetProperty(dispid::kComboSelGet)), -1);
  combo->SetProperty(dispid::kComboSelSet, Variant(std::int64_t{2}));
  EXPECT_EQ(winport::VariantToInt(combo->GetProperty(dispid::kComboSelGet)), 2);
  EXPECT_EQ(winport::VariantToString(combo->GetProperty(dispid::kText)), winport::cp949(u8"상대1호가"));
  // With three items the valid indexes are 0 to 2, so setting 3 clears the selection and does not
  // keep the earlier 2.
  combo->SetProperty(dispid::kComboSelSet, Variant(std::int64_t{3}));
  EXPECT_EQ(winport::VariantToInt(combo->GetProperty(dispid::kComboSelGet)), -1);

  combo->UserSelect(1);
  // One event in total: the selections set through the property above raised none, only the user's
  // choice did.
  ASSERT_EQ(form_.events.size(), 1u);
  EXPECT_EQ(form_.events[0].control, 3052u);
  EXPECT_EQ(form_.events[0].dispid, dispid::kComboSelChanged);
  EXPECT_EQ(winport::VariantToInt(form_.events[0].args[0]), 1);
  combo->Invoke(dispid::kComboClear);
  EXPECT_TRUE(combo->items().empty());

  auto accounts = Make<VQAccountCombo>(14050);
  accounts->AddItem("1234567831");
  accounts->UserSelect(0);
  EXPECT_EQ(form_.events.back().dispid, dispid::kAccountComboSelChanged);
}

TEST_F(ControlsTest, CheckBoxesRadiosAndEditsReadBackWhatWasSet) {
  auto check = Make<VQCheckBox>(3071);
  check->SetProperty(dispid::kCheckSet, Variant(std::int64_t{1}));
  EXPECT_EQ(winport::VariantToInt(check->GetProperty(dispid::kCheckGet)), 1);
  // The click turns the box from 1 back to 0 and also raises an event, which setting the property
  // does not need to do for the value to be read back.
  check->UserClick();
  EXPECT_EQ(check->state(), 0);
  EXPECT_EQ(form_.events.back().dispid, dispid::kClick);

  auto radio = Make<VQRadio>(14400);
  radio->UserClick();
  radio->UserClick();
  EXPECT_EQ(radio->state(), 1) << "a radio stays on when clicked again";

  auto edit = Make<VQMaskEdit>(1039);
  edit->SetProperty(dispid::kText, Variant(std::string("C:\\a.wav")));
  EXPECT_EQ(edit->text(), "C:\\a.wav");
  EXPECT_EQ(winport::VariantToString(edit->GetProperty(dispid::kText)), "C:\\a.wav");
}

TEST_F(ControlsTest, TabSelectsWithoutEventsByMethodAndWithEventsByTheUser) {
  auto tab = Make<VQTab>(15500);
  // Naming tab 2 also makes room for tabs 0 and 1, hence three captions.
  tab->Invoke(dispid::kTabSetCaption, {Variant(std::int64_t{2}), Variant(winport::cp949(u8"환경설정"))});
  ASSERT_EQ(tab->captions().size(), 3u);
  EXPECT_EQ(tab->captions()[2], winport::cp949(u8"환경설정"));
  tab->Invoke(dispid::kTabSelect, {Variant(std::int64_t{1})});
  EXPECT_EQ(tab->selected(), 1);
  EXPECT_TRUE(form_.events.empty());
  tab->UserSelect(2);
  ASSERT_EQ(form_.events.size(), 2u);
  // The changing event has to come before the selected one, so a form hears of the change in that
  // order.
  EXPECT_EQ(form_.events[0].dispid, dispid::kTabChanging);
  EXPECT_EQ(form_.events[1].dispid, dispid::kTabSelected);
}

TEST_F(ControlsTest, EveryCallIsRecorded) {
  auto button = Make<VQButton>(15501);
  button->SetProperty(dispid::kButtonStyle, Variant(std::int64_t{25}));
  button->SetProperty(dispid::kButtonColour, Variant(std::int64_t{176}));
  auto label = Make<VQLabel>(15502);
  label->Invoke(dispid::kLabelRefresh);
  // Both property writes are kept in call order with their arguments, so a test can check settings
  // that have no other visible effect in the model.
  ASSERT_EQ(button->calls().size(), 2u);
  EXPECT_EQ(button->calls()[1].dispid, dispid::kButtonColour);
  EXPECT_EQ(winport::VariantToInt(button->calls()[1].args[0]), 176);
  ASSERT_EQ(label->calls().size(), 1u);
  EXPECT_EQ(label->calls()[0].kind, winport::ControlCall::kInvoke);
}

TEST_F(ControlsTest, TheOrderControlFiresFifteenValues) {
  auto ts = Make<CTSOrder>(15509);
  ts->Invoke(dispid::kTSOrderStart);
  FilledOrderSignal signal;
  signal.symbol = "/KS9Z";
  signal.order_type = "LE";
  signal.order = "Buy 2 at Market";
  signal.fill_price = 9905;
  signal.system = "tt(1,2)";
  signal.entry_id = 3;
  ts->FireFilledOrder(signal);
  ASSERT_EQ(form_.events.size(), 1u);
  const Event& e = form_.events[0];
  EXPECT_EQ(e.control, 15509u);
  EXPECT_EQ(e.dispid, dispid::kTSOrderFilled);
  // The form reads these values by position, so their order matters: the fill price is at 4, the
  // system name at 7 and the entry id last, at 14.
  ASSERT_EQ(e.args.size(), 15u);
  EXPECT_EQ(winport::VariantToString(e.args[0]), "/KS9Z");
  EXPECT_EQ(std::get<std::int64_t>(e.args[4]), 9905);
  EXPECT_EQ(winport::VariantToString(e.args[7]), "tt(1,2)");
  EXPECT_EQ(std::get<std::int64_t>(e.args[14]), 3);
  EXPECT_EQ(ts->calls()[0].dispid, dispid::kTSOrderStart);
}

class GridTest : public ControlsTest {
 protected:
  // Starts each test with three named columns; their names stand in row 0, and data begins at row
  // 1.
  void SetUp() override {
    ControlsTest::SetUp();
    grid_ = Make<VQGrid>(15204);
    grid_->SetColumns({"A", "B", "C"});
  }
  // Writes through the current cell: column and row must be set before the text. The current cell
  // stays where the write left it, and later reads depend on that.
  void Write(int col, int row, const std::string& text) {
    grid_->SetProperty(dispid::kGridCol, Variant(std::int64_t{col}));
    grid_->SetProperty(dispid::kGridRow, Variant(std::int64_t{row}));
    grid_->SetProperty(dispid::kGridCellText, Variant(text));
  }
  std::int64_t Get(int id) { return winport::VariantToInt(grid_->GetProperty(id)); }
  Variant Call(int id, std::vector<Variant> args) { return grid_->Invoke(id, std::move(args)); }
  static Variant I(std::int64_t v) { return Variant(v); }
  std::unique_ptr<VQGrid> grid_;
};

TEST_F(GridTest, CellsAreReadAndWrittenThroughTheCurrentCell) {
  grid_->SetProperty(dispid::kGridMaxRows, I(5));
  Write(2, 3, "x");
  EXPECT_EQ(winport::VariantToString(grid_->GetProperty(dispid::kGridCellText)), "x");
  // The data extent follows the furthest cell written, here column 2 and row 3, while the maximums
  // stay at the five rows and three columns that were set.
  EXPECT_EQ(Get(dispid::kGridDataRows), 3);
  EXPECT_EQ(Get(dispid::kGridDataCols), 2);
  EXPECT_EQ(Get(dispid::kGridMaxRows), 5);
  EXPECT_EQ(Get(dispid::kGridMaxCols), 3);
  EXPECT_EQ(grid_->CellText(1, 0), "A");
}

TEST_F(GridTest, BlockFormatsAndClears) {
  grid_->SetProperty(dispid::kGridMaxRows, I(4));
  for (int row = 1; row <= 4; ++row) Write(1, row, std::to_string(row));
  grid_->SetProperty(dispid::kGridCol, I(1));
  grid_->SetProperty(dispid::kGridRow, I(2));
  grid_->SetProperty(dispid::kGridCol2, I(3));
  grid_->SetProperty(dispid::kGridRow2, I(3));
  // From here until the mode is switched off, a format goes to the whole block from Col, Row to
  // Col2, Row2, here columns 1 to 3 of rows 2 and 3. The corners are set beforehand.
  grid_->SetProperty(dispid::kGridBlockMode, Variant(true));
  grid_->SetProperty(dispid::kGridBackColour, I(0x78DCFF));
  grid_->SetProperty(dispid::kGridBlockMode, Variant(false));
  EXPECT_EQ(grid_->Cell(3, 3)->back_colour, 0x78DCFF);
  EXPECT_EQ(grid_->Cell(1, 1), grid_->Cell(1, 1));
  EXPECT_NE(grid_->Cell(1, 1)->back_colour, 0x78DCFF);

  // The arguments are first column, first row, last column and last row. With true only the texts
  // go and the colour of cell 3,3 stays; with false, below, the cells themselves are gone and Cell
  // returns null.
  Call(dispid::kGridClearRange, {I(1), I(2), I(3), I(3), Variant(true)});  // data only
  EXPECT_EQ(grid_->CellText(1, 2), "");
  EXPECT_EQ(grid_->Cell(3, 3)->back_colour, 0x78DCFF);
  Call(dispid::kGridClearRange, {I(1), I(1), I(3), I(4), Variant(false)});
  EXPECT_EQ(grid_->Cell(3, 3), nullptr);
  EXPECT_EQ(grid_->CellText(2, 0), "B") << "headers stay";
}

TEST_F(GridTest, SearchAndDeleteRows) {
  grid_->SetProperty(dispid::kGridMaxRows, I(5));
  const char* keys[] = {"7", "8", "7", "9", "10"};
  for (int row = 1; row <= 5; ++row) Write(3, row, keys[row - 1]);
  // Row 4, holding "9", is selected before the deletion so that the test can follow the selection
  // to its new place.
  grid_->SelectRow(4, true);
  EXPECT_EQ(winport::VariantToInt(Call(dispid::kGridSearchCol, {I(3), I(0), I(5), Variant(std::string("7")), I(0)})), 1);
  // The search begins after the given row: from 0 it finds the "7" in row 1, from 1 the next one
  // in row 3. An end of -1 sets no earlier limit, and a failed search returns -1.
  EXPECT_EQ(winport::VariantToInt(Call(dispid::kGridSearchCol, {I(3), I(1), I(-1), Variant(std::string("7")), I(0)})), 3);
  EXPECT_EQ(winport::VariantToInt(Call(dispid::kGridSearchCol, {I(3), I(0), I(5), Variant(std::string("70")), I(0)})), -1);

  // The second number is a count, not a last row: two rows starting at 2 are removed, leaving 7, 9
  // and 10, so "9" moves from row 4 to row 2.
  Call(dispid::kGridDeleteRows, {I(2), I(2)});
  EXPECT_EQ(Get(dispid::kGridMaxRows), 3);
  EXPECT_EQ(grid_->CellText(3, 2), "9");
  grid_->SetProperty(dispid::kGridRow, I(2));
  EXPECT_TRUE(winport::VariantToBool(grid_->GetProperty(dispid::kGridRowSelected))) << "selection moves with its row";
}

TEST_F(GridTest, ClicksAndTheActiveRowReachTheForm) {
  grid_->UserClick(1, 2);
  grid_->UserDoubleClick(4, 3);
  ASSERT_EQ(form_.events.size(), 2u);
  EXPECT_EQ(form_.events[0].dispid, dispid::kGridClick);
  // The second argument of the click event is the row; the column comes before it.
  EXPECT_EQ(winport::VariantToInt(form_.events[0].args[1]), 2);
  EXPECT_EQ(form_.events[1].dispid, dispid::kGridDoubleClick);
  // The double click on row 3 came last, so it decides the active row.
  EXPECT_EQ(Get(dispid::kGridActiveRow), 3);
}

TEST_F(GridTest, LoadsATabSeparatedFileAndRefusesAnExportWithoutGridOrName) {
  WriteHostFile("C/Terminal/user/log/20260105.txt",
                "1\t09:00:00\tInforMation\tstart\t:0\r\n2\t09:00:01\tError\tbad\tX:3\r\n");
  EXPECT_TRUE(winport::VariantToBool(
      Call(dispid::kGridLoadFile, {Variant(std::string("C:\\Terminal\\user\\log\\20260105.txt"))})));
  // Each line becomes a row and each tab starts a new column, so "bad" is in column 4 of row 2,
  // beyond the three columns named in SetUp.
  EXPECT_EQ(Get(dispid::kGridMaxRows), 2);
  EXPECT_EQ(grid_->CellText(4, 2), "bad");
  EXPECT_FALSE(winport::VariantToBool(Call(dispid::kGridLoadFile, {Variant(std::string("C:\\none.txt"))})));

  EXPECT_EQ(CUtil::SaveExcelFile(nullptr, 1, 1, 3, 2, 0, "x"), 0);
  // Slashes are dropped from the name, so "/" leaves nothing to call the file, and the export is
  // refused.
  EXPECT_EQ(CUtil::SaveExcelFile(grid_.get(), 1, 1, 3, 2, 0, "/"), 0);
}

TEST_F(GridTest, ExportsCellsAsAWorkbookWithKoreanTextInUtf8) {
  grid_->SetColumns({winport::cp949(u8"계좌번호"), "B", "C"});
  grid_->SetCellText(1, 1, "123-45-678901");
  grid_->SetCellText(3, 1, winport::cp949(u8"매수 <1> & \"2\""));
  grid_->SetCellText(2, 2, "1,250");
  // The slash in "../" is removed and the dots are kept, so the name begins with ".." but the file
  // stays in the excel folder.
  ASSERT_EQ(CUtil::SaveExcelFile(grid_.get(), 1, 1, 3, 2, 0, winport::cp949(u8"../그룹잔고20260105")), 1);
  const auto file = root() / "C" / "Terminal" / "user" / "excel" / Utf8(u8"..그룹잔고20260105.xlsx");
  const std::map<std::string, std::string> cells = ReadXlsxCells(file);
  // The header takes sheet row 1 and moves the data down by one: grid column 3, row 1 becomes C2,
  // and column 2, row 2 becomes B3.
  const std::map<std::string, std::string> expected = {
      {"A1", Utf8(u8"계좌번호")}, {"B1", "B"}, {"C1", "C"},
      {"A2", "123-45-678901"}, {"C2", Utf8(u8"매수 <1> & \"2\"")}, {"B3", "1,250"}};
  EXPECT_EQ(cells, expected) << "the header row first, then the block; empty cells are left out";

  // A block that starts below the first row has no header and starts at A1.
  ASSERT_EQ(CUtil::SaveExcelFile(grid_.get(), 2, 2, 2, 2, 0, "part"), 1);
  EXPECT_EQ(ReadXlsxCells(root() / "C" / "Terminal" / "user" / "excel" / "part.xlsx"),
            (std::map<std::string, std::string>{{"A1", "1,250"}}));
}

TEST_F(GridTest, AFileThatCannotBeReadOrWrittenLeavesTheGridAndTheEarlierSheet) {
  grid_->SetCellText(1, 1, "kept");
  // This first export succeeds and gives the later steps an earlier workbook to protect; its bytes
  // are kept for comparison.
  ASSERT_EQ(CUtil::SaveExcelFile(grid_.get(), 1, 1, 1, 1, 0, "sheet"), 1);
  const auto folder = root() / "C" / "Terminal" / "user" / "excel";
  const std::string sheet = ReadHostFile("C/Terminal/user/excel/sheet.xlsx");
  const auto faults = std::make_shared<winport::testing::FaultyFileSystem>();
  const winport::testing::ScopedFileSystem installed(faults);

  // The file exists at this point, so the failed load comes from the read error and not from a
  // missing file, and it must leave the grid's cells alone.
  faults->MakeUnreadable(folder);
  EXPECT_FALSE(winport::VariantToBool(
      Call(dispid::kGridLoadFile, {Variant(std::string("C:\\Terminal\\user\\excel\\sheet.xlsx"))})));
  EXPECT_EQ(grid_->CellText(1, 1), "kept");

  // Now writing fails before the new workbook is complete. The export must return 0 and leave the
  // old file byte for byte as it was.
  faults->FillDiskAfter(folder, 3);
  grid_->SetCellText(1, 1, "a longer text than the disk holds");
  EXPECT_EQ(CUtil::SaveExcelFile(grid_.get(), 1, 1, 1, 1, 0, "sheet"), 0);
  faults->Clear();
  EXPECT_EQ(ReadHostFile("C/Terminal/user/excel/sheet.xlsx"), sheet);
  // The folder must hold a single entry, the earlier sheet.xlsx, so whatever the failed export had
  // begun to write is gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";
}

}  // namespace
}  // namespace terminal
