// Message boxes, modal dialogs and control models through the responder.
#include <gtest/gtest.h>

#include "winport/testing/recording_window.h"
#include "winport/os/clock.h"
#include "winport/shell/activex_control.h"
#include "winport/shell/dialog.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/testing/scoped_clock.h"
#include "winport/testing/scoped_responder.h"

namespace winport {
namespace {

// Runs message boxes and modal dialogs with a scripted responder in place of a user. A test first
// queues an answer or registers a dialog script, then calls MessageBox or DoModal, and last reads
// what the responder recorded. gtest builds the fixture anew for each test, so answers, scripts
// and records belong to one test. The control test needs no script: a parent window that is also
// an event sink receives what the control raises.
class UiTest : public ::testing::Test {
 protected:
  testing::ScopedResponder responder_;
};

TEST_F(UiTest, MessageBoxAnswersFromTheScriptThenTheDefaultButton) {
  struct Case {
    const char* name;
    UINT type;
    int expected_default;
  } cases[] = {
      {"ok", MB_OK | MB_ICONINFORMATION, IDOK},
      {"yes/no", MB_YESNO | MB_ICONQUESTION, IDYES},
      {"yes/no, second default", MB_YESNO | MB_DEFBUTTON2, IDNO},
      {"yes/no/cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {"retry/cancel", MB_RETRYCANCEL, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing is queued yet, so the default button decides: MB_DEFBUTTON2 on yes/no gives IDNO,
    // MB_DEFBUTTON3 on yes/no/cancel gives IDCANCEL.
    EXPECT_EQ(MessageBox(0, "text", "caption", c.type), c.expected_default);
  }
  // IDNO is not this box's default, which is the first button, IDYES, so getting it back proves
  // the queue was used.
  responder_->QueueAnswer(IDNO);
  EXPECT_EQ(MessageBox(5, "Save?", "Question", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);

  const auto boxes = responder_->boxes();
  // Five boxes from the table and the queued one make six. This has to be an assertion that stops
  // the test, since back() on an empty vector is undefined.
  ASSERT_EQ(boxes.size(), std::size(cases) + 1);
  EXPECT_EQ(boxes.back().owner, 5u);
  EXPECT_EQ(boxes.back().text, "Save?");
  EXPECT_EQ(boxes.back().caption, "Question");
  EXPECT_EQ(boxes.back().Icon(), MB_ICONQUESTION);
  EXPECT_EQ(boxes.back().Buttons(), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
}

TEST_F(UiTest, AfxMessageBoxUsesTheApplicationTitle) {
  SetAppTitle("Bootline");
  AfxMessageBox("hello");
  EXPECT_EQ(responder_->boxes().at(0).caption, "Bootline");
}

// Creates its edit once the dialog has a window and copies the text into name on OK, so the result
// can still be read after DoModal has taken the window down.
class NameDialog : public Dialog {
 public:
  static constexpr UINT kTemplate = 130;
  static constexpr int kEdit = 1001;
  explicit NameDialog(HWND parent) : Dialog(kTemplate, parent) {}

  bool OnInitDialog() override {
    edit.CreateChild("Edit", hwnd(), kEdit);
    return true;
  }
  void OnOK() override {
    // The text is fetched before the base class ends the dialog, while the edit still has its
    // window.
    name = edit.text();
    Dialog::OnOK();
  }

  Control edit;
  std::string name;
};

TEST_F(UiTest, ModalDialogRunsTheScriptAndReturnsItsResult) {
  testing::RecordingWindow owner;
  ASSERT_TRUE(owner.CreateTopLevel());
  // Starts as true so that the check below also fails if the script never runs.
  bool owner_enabled_while_open = true;
  responder_->ScriptDialog(NameDialog::kTemplate, [&](Dialog& d) {
    owner_enabled_while_open = IsWindowEnabled(owner.hwnd());
    // The cast holds because the dialog run with this template here is a NameDialog.
    static_cast<NameDialog&>(d).edit.set_text("kim");
    d.ClickButton(IDOK);
  });
  NameDialog dialog(owner.hwnd());
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.name, "kim");
  EXPECT_FALSE(owner_enabled_while_open) << "a modal dialog disables its owner";
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_EQ(dialog.hwnd(), 0u) << "the dialog window is gone after DoModal";
  EXPECT_EQ(responder_->dialogs(), std::vector<UINT>{NameDialog::kTemplate});
}

TEST_F(UiTest, ModalDialogLeftOpenKeepsPumpingUntilSomethingEndsIt) {
  const testing::ScopedManualClock scoped_clock;
  ManualClock& clock = *scoped_clock;
  // With auto-advance the manual clock moves on to the timer's due time while the dialog pumps, so
  // the three seconds pass without a real wait.
  clock.SetAutoAdvance(true);
  struct TimedDialog : Dialog {
    TimedDialog() : Dialog(200) {}
    bool OnInitDialog() override {
      SetTimer(hwnd(), 1, 3000);
      return true;
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
      // The value given to EndDialog becomes the result of DoModal; the message still goes on to
      // the base class.
      if (m == WM_TIMER) EndDialog(42);
      return Dialog::WindowProc(m, w, l);
    }
  } dialog;
  responder_->ScriptDialog(200, [](Dialog&) {});  // the user does nothing
  EXPECT_EQ(dialog.DoModal(), 42);
  EXPECT_EQ(clock.NowMs(), 3000);
}

TEST_F(UiTest, CancelAndCloseEndWithCancel) {
  NameDialog a(0), b(0);
  responder_->ScriptDialog(NameDialog::kTemplate, [](Dialog& d) { d.ClickButton(IDCANCEL); });
  EXPECT_EQ(a.DoModal(), IDCANCEL);
  // The close request goes straight to the window, with no button involved, and must give the same
  // result as the Cancel button.
  responder_->ScriptDialog(NameDialog::kTemplate, [](Dialog& d) { SendMessage(d.hwnd(), WM_CLOSE); });
  EXPECT_EQ(b.DoModal(), IDCANCEL);
}

struct SinkWindow : Window, ControlEventSink {
  void OnControlEvent(UINT control_id, int dispid, std::vector<Variant>& args) override {
    events.push_back({control_id, dispid});
    // Overwriting the first argument shows that the sink works on the caller's values. The check
    // for an empty list keeps args[0] valid for events without arguments.
    if (!args.empty()) args[0] = std::string("changed");
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // The low word of wParam carries the id of the control that sent the command.
    if (m == WM_COMMAND) commands.push_back(LOWORD(w));
    return Window::WindowProc(m, w, l);
  }
  std::vector<std::pair<UINT, int>> events;
  std::vector<WORD> commands;
};

TEST_F(UiTest, ControlRecordsCallsAndRaisesEventsToItsParent) {
  SinkWindow parent;
  ASSERT_TRUE(parent.Create("Frame", "", 0, RECT{}));
  Control control;
  ASSERT_TRUE(control.CreateChild("Button", parent.hwnd(), 77, RECT{0, 0, 50, 20}, "Send"));
  EXPECT_EQ(control.text(), "Send");

  control.SetProperty(3, std::int64_t{5});
  EXPECT_EQ(VariantToInt(control.GetProperty(3)), 5);
  // Property 4 was never set, so it reads as the empty variant and not as an error.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(control.GetProperty(4)));
  control.Invoke(9, {std::string("a"), 1.5});
  // One set, two gets and one invoke: reads are logged too, which puts the invoke at index 3.
  ASSERT_EQ(control.calls().size(), 4u);
  EXPECT_EQ(control.calls()[0].kind, ControlCall::kSet);
  EXPECT_EQ(control.calls()[3].kind, ControlCall::kInvoke);
  EXPECT_EQ(control.calls()[3].dispid, 9);

  // FireEvent returns the arguments as the sink left them, so "in" comes back as "changed".
  const auto args = control.FireEvent(1, {std::string("in")});
  ASSERT_EQ(parent.events.size(), 1u);
  EXPECT_EQ(parent.events[0], (std::pair<UINT, int>{77, 1}));
  EXPECT_EQ(VariantToString(args[0]), "changed") << "by-reference arguments come back";

  control.Click();
  EXPECT_EQ(parent.commands, std::vector<WORD>{77});
  DestroyWindow(parent.hwnd());
}

// Reading an integer turns 2.5 into 2 and gives 0 for an empty value or text that is no number, so
// callers cannot tell these apart from a real 0.
TEST(VariantTest, ConversionsAreLenient) {
  struct Case {
    const char* name;
    Variant value;
    std::int64_t as_int;
    std::string as_text;
  } cases[] = {
      {"empty", Variant{}, 0, ""},
      {"bool", true, 1, "1"},
      {"int", std::int64_t{-12}, -12, "-12"},
      {"double", 2.5, 2, "2.5"},
      {"numeric text", std::string("15000"), 15000, "15000"},
      {"text", std::string("abc"), 0, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VariantToInt(c.value), c.as_int);
    EXPECT_EQ(VariantToString(c.value), c.as_text);
  }
}

}  // namespace
}  // namespace winport
