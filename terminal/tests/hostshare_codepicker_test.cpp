/*
 * Checks two lookups inside the host sandbox: the walk from a child window up to its frame, and
 * the search for an instrument's name in a tab-separated master file. CodePicker_Prepare loads
 * that file and reports its number of entries, so it has to run before CodePicker_GetName.
 */
#include <gtest/gtest.h>

#include "terminal/codepicker/codepicker.h"
#include "terminal/hostshare/hostshare.h"
#include "test_support.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

class HostshareTest : public SandboxTest {};

TEST_F(HostshareTest, TheFrameIsTheOutermostAncestor) {
  RecordingWindow frame{kTestWindowClass};
  Window screen, view;
  ASSERT_TRUE(screen.Create("Screen", "", WS_CHILD, RECT{}, frame.hwnd()));
  ASSERT_TRUE(view.Create("View", "", WS_CHILD, RECT{}, screen.hwnd()));
  EXPECT_EQ(GetFrameWnd(view.hwnd()), frame.hwnd());
  EXPECT_EQ(GetFrameWnd(screen.hwnd()), frame.hwnd());
  // A frame has no ancestor of its own, so it gets 0 and not its own handle.
  EXPECT_EQ(GetFrameWnd(frame.hwnd()), 0u);
  EXPECT_EQ(GetFrameWnd(0), 0u);
  DestroyWindow(view.hwnd());
  DestroyWindow(screen.hwnd());
}

class CodePickerTest : public SandboxTest {};

TEST_F(CodePickerTest, NamesComeFromTheCodeMaster) {
  WriteHostFile("C/Terminal/System/CodeMaster.txt",
                "0300\t101W3000\t" + winport::cp949(u8"코스피200 F 202603") + "\r\n0401\t201W3250\tC 250\r\n");
  std::string count;
  ASSERT_EQ(CodePicker_Prepare(&count, 0, 1, 1, 0, ""), 1);
  EXPECT_EQ(count, "2");
  EXPECT_EQ(CodePicker_GetName("0300", "101W3000", 0), winport::cp949(u8"코스피200 F 202603"));
  // 101W3000 is listed under 0300 but is found under 0401 too.
  EXPECT_EQ(CodePicker_GetName("0401", "101W3000", 0), winport::cp949(u8"코스피200 F 202603"));
  EXPECT_EQ(CodePicker_GetName("0401", " 201W3250 ", 0), "C 250");
  EXPECT_EQ(CodePicker_GetName("0401", "NOSUCH", 0), "");

  std::filesystem::remove(root() / "C" / "Terminal" / "System" / "CodeMaster.txt");
  // A failed load drops the names of the earlier one.
  EXPECT_EQ(CodePicker_Prepare(&count, 0, 1, 1, 0, ""), 0);
  EXPECT_EQ(CodePicker_GetName("0300", "101W3000", 0), "");
}

}  // namespace
}  // namespace terminal
