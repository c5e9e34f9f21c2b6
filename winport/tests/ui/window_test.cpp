/*
 * Checks windows and their messages through windows that record what they receive: creation and
 * destruction, lookup, geometry, painting and scroll bars first, then messages between threads. A
 * handler runs on the thread that created its window, so a send from elsewhere waits until that
 * thread takes messages; the tests therefore pump on the owner's side or leave it stuck on
 * purpose. The time-out tests replace the shared clock with a manual one, so limits pass without
 * real waiting.
 */
#include "winport/ui/window.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "winport/os/clock.h"
#include "winport/base/debug_output.h"
#include "winport/ui/message_loop.h"
#include "winport/base/rect.h"
#include "winport/os/sync.h"
#include "winport/testing/pump.h"
#include "winport/testing/recording_window.h"
#include "winport/loop/thread.h"

namespace winport {
namespace {

using testing::RecordingWindow;

TEST(WindowTest, CreateSendsCreateAndRefusalDestroys) {
  RecordingWindow ok;
  ASSERT_TRUE(ok.CreateTopLevel());
  EXPECT_TRUE(IsWindow(ok.hwnd()));
  EXPECT_EQ(ok.AllMessageNumbers().front(), WM_CREATE);

  RecordingWindow refused;
  refused.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // An answer of -1 to WM_CREATE refuses the window: creation fails and the object is left with
    // a handle of 0.
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_FALSE(refused.CreateTopLevel());
  EXPECT_EQ(refused.hwnd(), 0u);
}

TEST(WindowTest, HandlesAreThirtyTwoBitAndNeverReused) {
  HWND first;
  {
    // The inner block destroys this window at its end, leaving first as a dead handle. A send to
    // it answers 0, a post fails, and the next window must get a different number.
    RecordingWindow w;
    ASSERT_TRUE(w.CreateTopLevel());
    first = w.hwnd();
  }
  RecordingWindow w2;
  ASSERT_TRUE(w2.CreateTopLevel());
  EXPECT_NE(w2.hwnd(), first);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(SendMessage(first, WM_USER), 0);
  EXPECT_FALSE(PostMessage(first, WM_USER));
  static_assert(sizeof(HWND) == 4);
}

TEST(WindowTest, DestroyOrderParentFirstThenChildrenNcDestroyReversed) {
  std::vector<std::pair<char, UINT>> order;
  // A local class cannot reach the function's variables, so the log is passed as a pointer. The
  // log is declared before both windows and so outlives them, which matters because the handlers
  // write to it during destruction.
  struct Logging : RecordingWindow {
    Logging(char name, std::vector<std::pair<char, UINT>>* order) {
      handler = [name, order](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY || m == WM_NCDESTROY) order->emplace_back(name, m);
        return std::nullopt;
      };
    }
  };
  Logging parent('p', &order), child('c', &order);
  ASSERT_TRUE(parent.CreateTopLevel());
  ASSERT_TRUE(child.Create("Child", "", WS_CHILD, RECT{1, 2, 11, 22}, parent.hwnd(), 7));
  // The handle is copied because the object's own goes back to 0 once the window is destroyed.
  const HWND child_hwnd = child.hwnd();
  EXPECT_EQ(GetDlgItem(parent.hwnd(), 7), child_hwnd);
  EXPECT_EQ(GetDlgCtrlID(child_hwnd), 7);
  EXPECT_EQ(GetParent(child_hwnd), parent.hwnd());

  // Only the parent is destroyed by hand, and the child goes with it. WM_DESTROY runs from parent
  // to child while both still exist; WM_NCDESTROY runs back from child to parent, so the parent is
  // the last to go.
  ASSERT_TRUE(DestroyWindow(parent.hwnd()));
  const std::vector<std::pair<char, UINT>> expected = {
      {'p', WM_DESTROY}, {'c', WM_DESTROY}, {'c', WM_NCDESTROY}, {'p', WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(IsWindow(child_hwnd));
  EXPECT_EQ(child.hwnd(), 0u);
}

TEST(WindowTest, RegisteredMessagesAreStableAndCaseInsensitive) {
  const UINT a = RegisterWindowMessage("BOOTLINE_CLOSE_VQRUNFRM");
  EXPECT_GE(a, kFirstRegisteredMessage);
  EXPECT_EQ(RegisterWindowMessage("bootline_close_vqrunfrm"), a);
  EXPECT_NE(RegisterWindowMessage("ANOTHER_NAME"), a);
  // "MSG_갂" and the character whose trail byte is 'a' instead of 'A'.
  EXPECT_NE(RegisterWindowMessage("MSG_\x81\x41"), RegisterWindowMessage("MSG_\x81\x61"));
}

TEST(WindowTest, FindWindowByClassOrCaptionIgnoringCase) {
  RecordingWindow login, other, korean;
  ASSERT_TRUE(login.CreateTopLevel("LoginClass", "Quillon Login"));
  ASSERT_TRUE(other.CreateTopLevel("OtherClass", "Other"));
  // CP949 "갂k" and "똠x": the trail bytes 0x41 and 0x63 are the letters 'A'
  // and 'c', and must not be folded as letters.
  ASSERT_TRUE(korean.CreateTopLevel("\x81\x41k", "\x8C\x63x"));
  // A null class or caption matches any, while two given names must belong to the same window:
  // "LoginClass" and "Other" both exist, but on different windows, so the answer is 0. In the
  // Korean cases the final ASCII letter is folded, but a trail byte that differs is a different
  // character.
  struct Case {
    const char* name;
    const char* class_name;
    const char* caption;
    HWND expected;
  } cases[] = {
      {"caption only", nullptr, "quillon login", login.hwnd()},
      {"class only", "OTHERCLASS", nullptr, other.hwnd()},
      {"both", "LoginClass", "Quillon Login", login.hwnd()},
      {"class and wrong caption", "LoginClass", "Other", 0},
      {"no such", "Nope", nullptr, 0},
      {"korean caption, ascii letter folded", nullptr, "\x8C\x63X", korean.hwnd()},
      {"korean class, ascii letter folded", "\x81\x41K", nullptr, korean.hwnd()},
      {"caption whose trail byte differs in case", nullptr, "\x8C\x43x", 0},
      {"class whose trail byte differs in case", "\x81\x61k", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindWindow(c.class_name, c.caption), c.expected);
  }
}

TEST(WindowTest, VisibilityEnablingAndGeometry) {
  RecordingWindow parent, child;
  ASSERT_TRUE(parent.Create("P", "", WS_VISIBLE, RECT{10, 20, 110, 220}));
  ASSERT_TRUE(child.Create("C", "", WS_CHILD | WS_VISIBLE, RECT{5, 6, 15, 16}, parent.hwnd()));
  EXPECT_TRUE(IsWindowVisible(child.hwnd()));
  // The answer tells whether the window was visible before. The child keeps its own visible bit
  // but stops counting as visible, since its parent is hidden.
  EXPECT_TRUE(ShowWindow(parent.hwnd(), SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child.hwnd()));
  EXPECT_EQ(parent.Count(WM_SHOWWINDOW), 1u);
  ShowWindow(parent.hwnd(), SW_HIDE);
  EXPECT_EQ(parent.Count(WM_SHOWWINDOW), 1u) << "no change, no message";

  // The answer tells whether the window was disabled before, so disabling an enabled window gives
  // FALSE and enabling it again gives TRUE.
  EXPECT_FALSE(EnableWindow(child.hwnd(), FALSE));
  EXPECT_FALSE(IsWindowEnabled(child.hwnd()));
  EXPECT_TRUE(EnableWindow(child.hwnd(), TRUE)) << "nonzero: it was disabled";

  // A child's position is relative to its parent at (10, 20), so (30, 40) becomes (40, 60) on the
  // screen, and 300 x 200 puts the far corner at (340, 260). The single WM_SIZE comes from this
  // move; creation added none.
  ASSERT_TRUE(MoveWindow(child.hwnd(), 30, 40, 300, 200));
  EXPECT_EQ(GetWindowRect(child.hwnd()), (RECT{40, 60, 340, 260}));
  EXPECT_EQ(GetClientRect(child.hwnd()), (RECT{0, 0, 300, 200}));
  const auto sizes = child.Count(WM_SIZE);
  EXPECT_EQ(sizes, 1u);

  SetWindowText(child.hwnd(), "text");
  EXPECT_EQ(GetWindowText(child.hwnd()), "text");
}

TEST(WindowTest, InvalidationsGatherIntoOneAreaPaintedOnceLater) {
  RecordingWindow w;  // 100 x 100
  ASSERT_TRUE(w.CreateTopLevel());
  EXPECT_FALSE(GetUpdateRect(w.hwnd(), nullptr));
  const RECT first{10, 10, 20, 20};
  const RECT second{50, -5, 60, 30};
  const RECT outside{200, 200, 300, 300};
  EXPECT_TRUE(InvalidateRect(w.hwnd(), &first, FALSE));
  // Another thread's invalidation joins the same area (Join handles no posted message).
  Thread other;
  ASSERT_TRUE(other.Start([&] { InvalidateRect(w.hwnd(), &second, FALSE); }));
  other.Join();
  EXPECT_TRUE(InvalidateRect(w.hwnd(), &outside, TRUE)) << "cut to nothing: adds nothing, erases nothing";
  RECT update;
  // The second rectangle is cut at the window's top edge to {50, 0, 60, 30}. The area is the box
  // around both, {10, 0, 60, 30}, which also covers pixels that neither asked for.
  EXPECT_TRUE(GetUpdateRect(w.hwnd(), &update));
  EXPECT_EQ(update, (RECT{10, 0, 60, 30}));
  PumpPending();
  EXPECT_EQ(w.Count(WM_PAINT), 1u) << "one paint for every invalidation before it";
  EXPECT_FALSE(GetUpdateRect(w.hwnd(), nullptr)) << "the default procedure validates";

  // UpdateWindow paints at once; the paint posted meanwhile finds nothing.
  w.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    // This handler answers WM_PAINT itself, so the default procedure no longer validates the
    // window and BeginPaint must do it. The late third paint finds an empty rectangle, so the
    // checks are skipped for it.
    const PAINTSTRUCT paint = BeginPaint(w.hwnd());
    if (!IsRectEmpty(paint.rcPaint)) {
      EXPECT_EQ(paint.rcPaint, (RECT{0, 0, 100, 100}));
      EXPECT_TRUE(paint.fErase);
    }
    return 0;
  };
  // A null rectangle means the whole client area, here 100 x 100, and TRUE asks for the background
  // to be erased.
  EXPECT_TRUE(InvalidateRect(w.hwnd(), nullptr, TRUE));
  EXPECT_TRUE(UpdateWindow(w.hwnd()));
  EXPECT_EQ(w.Count(WM_PAINT), 2u);
  EXPECT_TRUE(UpdateWindow(w.hwnd()));
  EXPECT_EQ(w.Count(WM_PAINT), 2u) << "nothing to paint, no message";
  PumpPending();
  // The paint posted by the invalidation is still delivered after UpdateWindow has done the work,
  // so the count rises to 3 although nothing is left to paint.
  EXPECT_EQ(w.Count(WM_PAINT), 3u);
  EXPECT_EQ(BeginPaint(w.hwnd()).fErase, FALSE);
  EXPECT_FALSE(InvalidateRect(0x7FFFFFF0, nullptr, FALSE));
}

TEST(WindowTest, TopmostMarkAndPlacement) {
  RecordingWindow w;  // (0, 0, 100, 100)
  ASSERT_TRUE(w.CreateTopLevel());
  EXPECT_EQ(GetWindowExStyle(w.hwnd()), 0u);
  // SWP_NOMOVE makes the 50 and 60 count for nothing, just as SWP_NOSIZE below ignores the zero
  // size and keeps 300 x 200, giving (5, 6, 305, 206).
  ASSERT_TRUE(SetWindowPos(w.hwnd(), HWND_TOPMOST, 50, 60, 300, 200, SWP_NOMOVE));
  EXPECT_EQ(GetWindowExStyle(w.hwnd()), WS_EX_TOPMOST);
  EXPECT_EQ(GetWindowRect(w.hwnd()), (RECT{0, 0, 300, 200})) << "sized, not moved";
  ASSERT_TRUE(SetWindowPos(w.hwnd(), 0, 5, 6, 0, 0, SWP_NOSIZE));
  EXPECT_EQ(GetWindowRect(w.hwnd()), (RECT{5, 6, 305, 206}));
  EXPECT_EQ(GetWindowExStyle(w.hwnd()), WS_EX_TOPMOST) << "another window to follow keeps the mark";
  const std::size_t moves = w.Count(WM_MOVE);
  ASSERT_TRUE(SetWindowPos(w.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(GetWindowExStyle(w.hwnd()), 0u);
  EXPECT_EQ(w.Count(WM_MOVE), moves);
  EXPECT_FALSE(SetWindowPos(0x7FFFFFF0, HWND_TOPMOST, 0, 0, 0, 0, 0));
}

TEST(WindowTest, ScrollBarsKeepTheirPositionWithinRangeAndPage) {
  RecordingWindow w;
  ASSERT_TRUE(w.CreateTopLevel());
  EXPECT_EQ(SetScrollInfo(w.hwnd(), SB_HORZ, {.fMask = SIF_RANGE, .nMin = 0, .nMax = 100}), 0);
  // SetScrollPos answers the position before the call, whereas SetScrollInfo answers the one after
  // it. The 250 is held to the maximum of 100.
  EXPECT_EQ(SetScrollPos(w.hwnd(), SB_HORZ, 250), 0);
  EXPECT_EQ(GetScrollPos(w.hwnd(), SB_HORZ), 100) << "without a page the last position is the maximum";
  // A page of 111 in 0-200 leaves 90 as the last position.
  EXPECT_EQ(SetScrollInfo(w.hwnd(), SB_HORZ, {.fMask = SIF_RANGE | SIF_PAGE, .nMin = 0, .nMax = 200, .nPage = 111}), 90);
  // The last position with a page is 200 - 111 + 1 = 90, which pulled the old 100 down. Here -4 is
  // raised to 0, and the answer is the 90 that it replaces.
  EXPECT_EQ(SetScrollPos(w.hwnd(), SB_HORZ, -4), 90);
  SCROLLINFO info;
  ASSERT_TRUE(GetScrollInfo(w.hwnd(), SB_HORZ, &info));
  EXPECT_EQ(info, (SCROLLINFO{.fMask = SIF_ALL, .nMin = 0, .nMax = 200, .nPage = 111, .nPos = 0}));
  // No mask is given, and the default one takes the range, page and position together.
  EXPECT_EQ(SetScrollInfo(w.hwnd(), SB_VERT, {.nMin = 10, .nMax = 20, .nPage = 0, .nPos = 15}), 15);
  EXPECT_EQ(GetScrollPos(w.hwnd(), SB_VERT), 15);
  EXPECT_EQ(GetScrollPos(w.hwnd(), SB_HORZ), 0) << "the bars are apart";
  EXPECT_FALSE(GetScrollInfo(w.hwnd(), 3, &info));
  EXPECT_FALSE(GetScrollInfo(0x7FFFFFF0, SB_VERT, &info));
}

// Right and bottom edges lie outside a rectangle: x = 9 is in a, x = 10 is not, and a width of
// zero or less makes it empty. Inflating by (2, -1) adds 2 at the left and right and takes 1 off
// the top and bottom. The checks run at compile time.
TEST(WindowTest, RectangleArithmetic) {
  constexpr RECT a{0, 0, 10, 10};
  constexpr RECT b{5, -5, 20, 5};
  static_assert(IntersectRect(a, b) == RECT{5, 0, 10, 5});
  static_assert(IntersectRect(a, RECT{10, 0, 20, 10}) == RECT{}, "touching edges share no pixel");
  static_assert(UnionRect(a, b) == RECT{0, -5, 20, 10});
  static_assert(UnionRect(RECT{3, 3, 3, 9}, b) == b, "an empty rectangle adds nothing");
  static_assert(NormalizeRect(RECT{10, 9, 2, 1}) == RECT{2, 1, 10, 9});
  static_assert(InflateRect(a, 2, -1) == RECT{-2, 1, 12, 9});
  static_assert(OffsetRect(a, -1, 3) == RECT{-1, 3, 9, 13});
  static_assert(PtInRect(a, POINT{9, 0}) && !PtInRect(a, POINT{10, 0}));
  static_assert(IsRectEmpty(RECT{5, 5, 5, 6}) && IsRectEmpty(RECT{5, 5, 4, 6}));
}

TEST(MessageTest, SendFromSecondThreadRunsOnOwnerThread) {
  RecordingWindow w;
  ASSERT_TRUE(w.CreateTopLevel());
  w.handler = [](UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) return static_cast<LRESULT>(wp * 2);
    return std::nullopt;
  };
  // The sender waits for its answer, so this thread must take messages while the call runs. The
  // recorded thread id shows that the handler ran here and not on the sender's thread.
  EXPECT_EQ(testing::CallFromOtherThread([&] { return SendMessage(w.hwnd(), WM_USER + 1, 21, 0); }),
            42);
  const auto got = w.UserMessages();
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0].thread, std::this_thread::get_id());
}

TEST(MessageTest, PostedMessageIsHandledAfterTheSendsThatCameBeforeIt) {
  RecordingWindow w;
  ASSERT_TRUE(w.CreateTopLevel());
  // On the owner thread a send runs at once, ahead of an earlier post.
  PostMessage(w.hwnd(), WM_USER + 1);
  SendMessage(w.hwnd(), WM_USER + 2);
  // From another thread: send, then post; the post never overtakes the send.
  Thread other;
  ASSERT_TRUE(other.Start([&] {
    SendMessage(w.hwnd(), WM_USER + 3);
    PostMessage(w.hwnd(), WM_USER + 4);
  }));
  PumpUntil([&] { return w.UserMessages().size() == 4; });
  other.Join();
  std::vector<UINT> order;
  for (const auto& r : w.UserMessages()) order.push_back(r.message);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], WM_USER + 2);
  // The full order is not fixed: the other thread's send may be handled before or after the first
  // post. Only the guaranteed pairs are compared, by their positions in the log.
  auto position = [&](UINT m) { return std::find(order.begin(), order.end(), m) - order.begin(); };
  EXPECT_LT(position(WM_USER + 3), position(WM_USER + 4));
  EXPECT_LT(position(WM_USER + 1), position(WM_USER + 4)) << "posts keep their order";
}

TEST(MessageTest, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  RecordingWindow mine;
  ASSERT_TRUE(mine.CreateTopLevel());
  std::promise<HWND> theirs_handle;
  Thread other;
  ASSERT_TRUE(other.Start([&](std::stop_token stop) {
    RecordingWindow theirs;
    theirs.CreateTopLevel();
    theirs.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // While our caller waits for this answer, call back into its thread.
      if (m == WM_USER + 1) return SendMessage(mine.hwnd(), WM_USER + 2) + 1;
      return std::nullopt;
    };
    mine.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_USER + 2) return 10;
      return std::nullopt;
    };
    // The handle is published last. The main thread blocks on the future until then, so both
    // handlers are in place before it sends, and it does not touch mine while this thread sets its
    // handler.
    theirs_handle.set_value(theirs.hwnd());
    PumpUntil([&] { return stop.stop_requested(); });
  }));
  const HWND theirs = theirs_handle.get_future().get();
  EXPECT_EQ(SendMessage(theirs, WM_USER + 1), 11);
  other.RequestStop();
  other.Join();
}

TEST(MessageTest, SendToWindowOfEndedThreadAnswersZero) {
  HWND orphan = 0;
  // The object is on the heap so that it outlives the thread that made its window. That leaves a
  // window whose thread can no longer answer, until the delete below ends it.
  RecordingWindow* leaked = new RecordingWindow;  // its thread ends without destroying it
  Thread ended;
  ASSERT_TRUE(ended.Start([&] {
    leaked->CreateTopLevel();
    orphan = leaked->hwnd();
  }));
  ended.Join();
  EXPECT_EQ(SendMessage(orphan, WM_USER), 0);
  delete leaked;
  EXPECT_FALSE(IsWindow(orphan));
}

TEST(MessageTest, CopyDataAcrossThreadsIsValidDuringTheCall) {
  RecordingWindow w;
  ASSERT_TRUE(w.CreateTopLevel());
  std::string seen;
  w.handler = [&](UINT m, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
    if (m != WM_COPYDATA) return std::nullopt;
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    // The bytes are copied out because the structure and its payload live on the sender's stack or
    // in its string, and last only until the send returns. The length comes from cbData, not from
    // a terminator.
    seen.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    return TRUE;
  };
  const LRESULT result = testing::CallFromOtherThread([&] {
    std::string payload = "record";
    COPYDATASTRUCT cds{7, static_cast<DWORD>(payload.size()), payload.data()};
    return SendMessage(w.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  });
  EXPECT_EQ(result, TRUE);
  EXPECT_EQ(seen, "record");
}

// A window that lives on a thread of its own, which pumps until the test ends
// unless told to stop handling messages.
class WindowThread {
 public:
  explicit WindowThread(bool pumps) {
    thread_.Start([this, pumps](std::stop_token stop) {
      window_.CreateTopLevel();
      hwnd_ = window_.hwnd();
      // Set after hwnd_ is stored, so the constructor, which waits for this event, returns with a
      // handle that any thread can read.
      created_.Set();
      if (pumps) {
        PumpUntil([&] { return stop.stop_requested(); });
      } else {
        // This wait has no deadline, so a manual clock cannot end it. The pump after it handles
        // what is still queued, which would expose a message that should have been withdrawn.
        release_.Wait(INFINITE);  // stuck: takes no message meanwhile
        PumpPending();
      }
      DestroyWindow(window_.hwnd());
    });
    created_.Wait(INFINITE);
  }
  ~WindowThread() {
    // The stop request ends a pumping thread and Release frees a stuck one. Doing both spares the
    // destructor from knowing which kind it has.
    thread_.RequestStop();
    Release();
  }
  HWND hwnd() const { return hwnd_; }
  RecordingWindow& window() { return window_; }
  // Lets a stuck thread go on: it handles what is queued, then ends.
  void Release() {
    // A test may call this before the destructor does so again, so both the set and the join must
    // bear repeating.
    release_.Set();
    thread_.Join();
  }

 private:
  RecordingWindow window_;
  HWND hwnd_ = 0;
  Event created_{Event::ResetMode::kManual};
  Event release_{Event::ResetMode::kManual};
  // Declared last and so destroyed first, while the window and events that the thread uses still
  // exist.
  Thread thread_;
};

class SendTimeoutTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_ = &UseManualClock(); }
  // The clock is shared by the whole process, so the real one is put back for the tests that
  // follow.
  void TearDown() override { UseRealClock(); }
  ManualClock* clock_ = nullptr;
};

TEST_F(SendTimeoutTest, AStuckWindowThreadFailsTheCallOnTheClockAndNeverSeesTheMessage) {
  WindowThread stuck(false);
  DebugOutputCapture debug;
  clock_->SetAutoAdvance(true);  // the idle wait moves the clock to its deadline
  // The 99 is a marker: it must still be there after the failed call, which shows that result was
  // not written.
  LRESULT result = 99;
  EXPECT_FALSE(SendMessageTimeout(stuck.hwnd(), WM_USER + 1, 0, 0, 1000, &result));
  EXPECT_EQ(result, 99) << "no answer is made up";
  EXPECT_EQ(clock_->NowMs(), 1000);
  ASSERT_EQ(debug.lines().size(), 1u);
  // The number is in hexadecimal: WM_USER is 0x400, so WM_USER + 1 reads 0401.
  EXPECT_NE(debug.lines()[0].find("did not take message 0401"), std::string::npos) << debug.lines()[0];
  EXPECT_NE(debug.lines()[0].find("TestWnd"), std::string::npos) << debug.lines()[0];

  // Release returns once the thread has handled its queue and ended, so the count below is final.
  stuck.Release();
  EXPECT_EQ(stuck.window().Count(WM_USER + 1), 0u) << "a withdrawn message is never handled late";
}

TEST_F(SendTimeoutTest, AMessageTakenInTimeIsAnsweredEvenWhenItRunsPastTheTimeOut) {
  WindowThread other(true);
  other.window().handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER + 1) return std::nullopt;
    // The clock moves to 5000, past the sender's limit of 1000. The limit covers the wait for the
    // message to be taken; once the handler has begun, its answer still counts.
    clock_->Advance(5000);  // the sender's deadline passes while this runs
    return 42;
  };
  LRESULT result = 0;
  EXPECT_TRUE(SendMessageTimeout(other.hwnd(), WM_USER + 1, 0, 0, 1000, &result));
  EXPECT_EQ(result, 42);
}

TEST_F(SendTimeoutTest, AnswersLikeSendMessageOtherwise) {
  RecordingWindow mine;
  ASSERT_TRUE(mine.CreateTopLevel());
  mine.handler = [](UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) return static_cast<LRESULT>(wp + 1);
    return std::nullopt;
  };
  LRESULT result = 0;
  EXPECT_TRUE(SendMessageTimeout(mine.hwnd(), WM_USER + 1, 1, 0, 0, &result)) << "own thread: called at once";
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(testing::CallFromOtherThread([&] { return SendMessageTimeout(mine.hwnd(), WM_USER + 1, 5, 0, 1000, &result); }));
  EXPECT_EQ(result, 6);

  HWND gone;
  {
    RecordingWindow destroyed;
    ASSERT_TRUE(destroyed.CreateTopLevel());
    gone = destroyed.hwnd();
  }
  EXPECT_FALSE(SendMessageTimeout(gone, WM_USER + 1, 0, 0, 1000));

  HWND orphan = 0;
  auto* leaked = new RecordingWindow;  // its thread ends without destroying it
  Thread ended;
  ASSERT_TRUE(ended.Start([&] {
    leaked->CreateTopLevel();
    orphan = leaked->hwnd();
  }));
  ASSERT_TRUE(ended.Join());
  // With an infinite limit, failure cannot come from a time-out: the call has to notice that the
  // window's thread has ended, or it would never return.
  EXPECT_FALSE(SendMessageTimeout(orphan, WM_USER + 1, 0, 0, INFINITE)) << "a thread that ended answers nothing";
  delete leaked;
}

}  // namespace
}  // namespace winport
