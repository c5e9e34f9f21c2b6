/*
 * Checks the progress display through real windows: what enters the shared record and what of it
 * reaches the dialog. A setter on CProgressMng stores a value in its ProgressShare and updates the
 * dialog, which lives on its own thread, before it returns; values written straight into the share
 * show only after RefreshProgress. A display runs through Prepare, Start, updates and Exit. A
 * cancel in the dialog sets a flag, hides the button and bars, and sends one message to the notify
 * window, which the test's own thread must pump for.
 */
#include <gtest/gtest.h>

#include "app/progress_dlg.h"
#include "app/progress_mng.h"
#include "app/registered_messages.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/pump.h"
#include "winport/ui/window.h"

namespace bootline {
namespace {

using namespace winport;

// Slots run from 0 to 3; a text for slot -1 or 4 is dropped and leaves the others alone. A text
// keeps its first 256 bytes, so the 300 written here lose 44.
TEST(ProgressShareTest, TextsStayInTheirSlotsAndLimit) {
  ProgressShare share;
  share.SetText(-1, "x");
  share.SetText(4, "x");
  share.SetText(3, std::string(300, 's'));
  const ProgressValues values = share.Snapshot();
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(values.texts[static_cast<std::size_t>(slot)], "");
  EXPECT_EQ(values.texts[3], std::string(256, 's'));
}

TEST(ProgressShareTest, ResetKeepsTheOverallPartsOfTheRecord) {
  ProgressShare share;
  for (int slot = 0; slot < 4; ++slot) share.SetText(slot, "t" + std::to_string(slot));
  share.SetOverall(40);
  share.SetFile(70);
  share.Reset();
  const ProgressValues values = share.Snapshot();
  EXPECT_EQ(values.texts, (std::array<std::string, 4>{"", "", "t2", "t3"}));
  EXPECT_EQ(values.overall, 40);
  EXPECT_EQ(values.file, 0);
  EXPECT_TRUE(values.cancel_shown && values.bars_shown && values.window_shown);
}

// The login window's stand-in: counts the cancel messages it receives.
class NotifyWindow : public Window {
 public:
  NotifyWindow() { Create("Notify", "", 0, RECT{}); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == Messages().filedown_cancel) ++cancels;
    return Window::WindowProc(message, wParam, lParam);
  }
  int cancels = 0;
};

// notify_ is declared before progress_ and so destroyed after it: the window for cancel messages
// outlives the display that reports to it.
class ProgressDisplayTest : public ::testing::Test {
 protected:
  // The window, read after a synchronous message to it has returned.
  CProgressDlg& Dialog() { return *dynamic_cast<CProgressDlg*>(FromHandle(progress_.dialog())); }
  HWND Item(int id) { return GetDlgItem(progress_.dialog(), id); }
  bool Shown(int id) { return IsWindowVisible(Item(id)) && IsWindowEnabled(Item(id)); }

  NotifyWindow notify_;
  CProgressMng progress_;
};

TEST_F(ProgressDisplayTest, ShowsTheValuesOnItsOwnThread) {
  progress_.Prepare(0, notify_.hwnd());
  ASSERT_TRUE(progress_.Start());
  // Kept in a local because dialog() is 0 after Exit, and the old handle is needed to see that the
  // window is gone.
  const HWND dialog = progress_.dialog();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(IsOwnedByCurrentThread(dialog));
  progress_.SetProgressText(0, "3");
  progress_.SetProgressText(1, "10");
  progress_.SetProgressText(3, "a.dat");
  progress_.SetOverallPos(30);
  progress_.SetFilePos(55);
  // Read with no wait in between: the setters must have updated the other thread's window by the
  // time they return.
  EXPECT_EQ(GetWindowText(Item(CProgressDlg::kFilesDone)), "3");
  EXPECT_EQ(GetWindowText(Item(CProgressDlg::kFilesTotal)), "10");
  EXPECT_EQ(GetWindowText(Item(CProgressDlg::kStatus)), "a.dat");
  EXPECT_EQ(Dialog().bar_position(CProgressDlg::kOverallBar), 30);
  EXPECT_EQ(Dialog().bar_position(CProgressDlg::kFileBar), 55);
  EXPECT_TRUE(Shown(CProgressDlg::kCancelButton));
  EXPECT_EQ(GetWindowRectInParent(Item(CProgressDlg::kCancelButton)), (RECT{536, 297, 596, 322}));

  progress_.Exit();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(progress_.dialog(), 0);
  EXPECT_FALSE(progress_.started());
  EXPECT_EQ(progress_.share().Snapshot().texts[0], "");
}

TEST_F(ProgressDisplayTest, CancelFromItsWindow) {
  progress_.Prepare(0, notify_.hwnd());
  ASSERT_TRUE(progress_.Start());
  progress_.SetProgressText(0, "1");
  progress_.SetOverallPos(50);
  // The click is packed as the platform sends it, id in the low word and notification in the high
  // word. SendMessage returns only after the dialog's thread has handled it, so the checks below
  // need no wait.
  SendMessage(progress_.dialog(), WM_COMMAND, MAKELONG(CProgressDlg::kCancelButton, BN_CLICKED), 0);

  EXPECT_TRUE(progress_.download_cancelled());
  EXPECT_FALSE(Shown(CProgressDlg::kCancelButton));
  EXPECT_FALSE(Shown(CProgressDlg::kOverallBar));
  EXPECT_FALSE(Shown(CProgressDlg::kFileBar));
  EXPECT_EQ(GetWindowText(Item(CProgressDlg::kFilesDone)), "");
  EXPECT_EQ(Dialog().bar_position(CProgressDlg::kOverallBar), 0);
  ASSERT_TRUE(winport::testing::PumpUntilPatient([&] { return notify_.cancels > 0; }));
  // Handles whatever is still queued, so that a second cancel message would be counted too.
  PumpPending();
  EXPECT_EQ(notify_.cancels, 1);
  // The window stays, and refreshes change nothing any more.
  progress_.SetProgressText(0, "2");
  progress_.SetOverallPos(80);
  EXPECT_TRUE(IsWindow(progress_.dialog()));
  EXPECT_EQ(GetWindowText(Item(CProgressDlg::kFilesDone)), "");
  EXPECT_EQ(Dialog().bar_position(CProgressDlg::kOverallBar), 0);

  // A new display starts without the old cancel.
  progress_.Exit();
  progress_.Prepare(0, notify_.hwnd());
  ASSERT_TRUE(progress_.Start());
  EXPECT_FALSE(progress_.download_cancelled());
}

TEST_F(ProgressDisplayTest, OnlyTheChangedFlagIsApplied) {
  progress_.Prepare(0, notify_.hwnd());
  ASSERT_TRUE(progress_.Start());
  // Start may already have redrawn, so later counts are compared with this one.
  const int redraws = Dialog().redraws();
  progress_.RefreshProgress();
  EXPECT_EQ(Dialog().redraws(), redraws);

  // The button's state is left alone by a refresh in which only the bars
  // changed: hidden here behind the record's back, it stays hidden.
  ShowWindow(Item(CProgressDlg::kCancelButton), SW_HIDE);
  // Reaches the bar while it is still shown and does not count as a redraw; the one redraw below
  // comes from hiding the bars.
  progress_.SetFilePos(40);
  progress_.share().SetShown(true, false, true);
  progress_.RefreshProgress();
  EXPECT_EQ(Dialog().redraws(), redraws + 1);
  EXPECT_FALSE(Shown(CProgressDlg::kOverallBar));
  EXPECT_FALSE(Shown(CProgressDlg::kFileBar));
  EXPECT_FALSE(IsWindowVisible(Item(CProgressDlg::kCancelButton)));
  EXPECT_TRUE(IsWindowVisible(progress_.dialog()));
  // Hidden bars keep their positions.
  progress_.SetFilePos(90);
  // 90 goes into the record only; the bar receives it when it is shown again.
  EXPECT_EQ(Dialog().bar_position(CProgressDlg::kFileBar), 40);

  progress_.share().SetShown(true, true, true);
  progress_.RefreshProgress();
  EXPECT_EQ(Dialog().redraws(), redraws + 2);
  EXPECT_TRUE(Shown(CProgressDlg::kFileBar));
  EXPECT_EQ(Dialog().bar_position(CProgressDlg::kFileBar), 90);
}

TEST_F(ProgressDisplayTest, StartReturnsWhenTheWindowCannotBeMade) {
  // An owner that is no window refuses the dialog, as the platform does.
  progress_.Prepare(HWND{0x7fff0000}, notify_.hwnd());
  // Start must report the failure instead of waiting for a window that never comes.
  EXPECT_FALSE(progress_.Start());
  EXPECT_EQ(progress_.dialog(), 0);
  progress_.Exit();
}

TEST_F(ProgressDisplayTest, ExitWithoutStartReturnsAtOnce) {
  progress_.Exit();
  EXPECT_EQ(progress_.dialog(), 0);
  progress_.SetProgressText(3, "nothing to show");
  EXPECT_EQ(progress_.share().Snapshot().texts[3], "nothing to show");
}

}  // namespace
}  // namespace bootline
