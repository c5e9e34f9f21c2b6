// Headless models of the terminal's own ActiveX controls: button, label,
// group box, tab, check box, radio button, combo (and the account and code
// combos), edit, masked edit, spin button and calendar.
//
// Each is a winport::Control: a child window whose caption is its text, with
// numbered properties, methods and events.  Every call a screen makes is
// recorded (Control::calls()), so a test reads what the screen asked.  Values
// the screens read back (a check box's state, a combo's items and selection,
// an edit's text) behave as the controls do; colour and appearance numbers
// are only kept.  The user's actions (UserClick, UserSelect ...) change the
// state and fire the control's event to its parent, which receives it through
// winport::ControlEventSink.  A control belongs to the thread that made it.
#ifndef TERMINAL_CONTROLS_VQ_CONTROLS_H_
#define TERMINAL_CONTROLS_VQ_CONTROLS_H_

#include <string>
#include <vector>

#include "winport/shell/activex_control.h"

namespace terminal {

// Numbers of the controls' properties, methods and events, as the screens use them.
namespace dispid {
constexpr int kClick = -600;            // event of buttons, check boxes, radios
constexpr int kText = -518;             // edit, masked edit, calendar text; combo selection text
constexpr int kButtonStyle = 20;        // button: set 25
constexpr int kButtonColour = 18;       // button: colour index
constexpr int kLabelBackground = 6;     // label: 52 heading, 54 background
constexpr int kLabelColour = 7;         // label: colour index
constexpr int kLabelRefresh = 30;       // label: colour refresh (method)
constexpr int kGroupBoxRefresh = 19;    // group box: colour refresh (method)
constexpr int kTabSetCaption = 38;      // tab: method (index, text)
constexpr int kTabSelect = 42;          // tab: method (index); fires no event
constexpr int kTabRefresh = 46;         // tab: colour refresh (method)
constexpr int kTabSelected = 1;         // tab: event (index)
constexpr int kTabChanging = 4;         // tab: event (new index), before kTabSelected
constexpr int kCheckGet = 20;           // check box and radio: state (0/1)
constexpr int kCheckSet = 21;
constexpr int kCheckRefresh = 25;       // check box: colour refresh (method)
constexpr int kComboSelGet = 51;        // combo: selected index (-1 none)
constexpr int kComboSelSet = 52;
constexpr int kComboAddItem = 55;       // combo: method (text)
constexpr int kComboClear = 56;         // combo: method, removes every item
constexpr int kComboSelChanged = 9;     // combo: event (index)
constexpr int kAccountComboSelChanged = 6;  // account combo: event (index)
constexpr int kCodeComboFilter = 60;    // item-code control: filter text (kept only)
constexpr int kCodeComboField = 61;     // item-code control: field value (kept only)
}  // namespace dispid

class VQButton : public winport::Control {
 public:
  // The user presses the button: the click event to the parent.
  void UserClick() { FireEvent(dispid::kClick); }
};

class VQLabel : public winport::Control {};

class VQGroupBox : public winport::Control {};

class VQSpin : public winport::Control {};

class VQTab : public winport::Control {
 public:
  std::vector<std::string> captions() const { return captions_; }
  int selected() const { return selected_; }
  // The user picks a tab: the changing event, then the selected event.
  void UserSelect(int index);

 protected:
  winport::Variant OnInvoke(int id, const std::vector<winport::Variant>& args) override;

 private:
  std::vector<std::string> captions_;
  int selected_ = 0;
};

// Check box and radio button: a state of 0 or 1.
class VQCheckBox : public winport::Control {
 public:
  int state() const { return state_; }
  // The user clicks: the state flips (a radio turns on), then the click event.
  void UserClick();

 protected:
  virtual bool IsRadio() const { return false; }
  std::optional<winport::Variant> OnGetProperty(int id) override;
  void OnSetProperty(int id, const winport::Variant& value) override;

 private:
  int state_ = 0;
};

class VQRadio : public VQCheckBox {
 protected:
  bool IsRadio() const override { return true; }
};

class VQCombo : public winport::Control {
 public:
  const std::vector<std::string>& items() const { return items_; }
  int selected() const { return selected_; }
  // The selected item's text, "" when none is selected.
  std::string selected_text() const {
    return selected_ >= 0 && selected_ < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(selected_)]
                                                                         : std::string();
  }
  void AddItem(std::string text) { items_.push_back(std::move(text)); }
  void Clear();
  // The user picks an item: the selection event with its index.
  void UserSelect(int index);

 protected:
  virtual int SelectionEvent() const { return dispid::kComboSelChanged; }
  std::optional<winport::Variant> OnGetProperty(int id) override;
  void OnSetProperty(int id, const winport::Variant& value) override;
  winport::Variant OnInvoke(int id, const std::vector<winport::Variant>& args) override;

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
};

class VQAccountCombo : public VQCombo {
 protected:
  int SelectionEvent() const override { return dispid::kAccountComboSelChanged; }
};

// The item-code control: a combo whose filter settings are only kept.
class VQCodeCombo : public VQCombo {};

// Edit, masked edit and calendar: their text is the window text (dispid -518).
class VQEdit : public winport::Control {
 protected:
  std::optional<winport::Variant> OnGetProperty(int id) override;
  void OnSetProperty(int id, const winport::Variant& value) override;
};

class VQMaskEdit : public VQEdit {};

// A calendar's text is its date, "YYYYMMDD".
class VQCalendar : public VQEdit {};

}  // namespace terminal

#endif  // TERMINAL_CONTROLS_VQ_CONTROLS_H_
