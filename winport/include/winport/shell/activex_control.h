// Controls as headless window models.
//
// A Control is a child window with a caption, text, enabled and visible state
// and geometry (window.h), plus numbered properties, methods and events as an
// ActiveX control of the terminal has them.  Every property read, write and
// method call is recorded, so a test can read what the code asked of the
// control.  FireEvent hands an event to the parent window when the parent
// implements ControlEventSink, as an event map of the original platform does.
// A control belongs to the thread that created it.
#ifndef WINPORT_CONTROL_H_
#define WINPORT_CONTROL_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "winport/base/variant.h"
#include "winport/ui/window.h"

namespace winport {

class ControlEventSink {
 public:
  virtual ~ControlEventSink() = default;
  // `args` may be changed by the handler (by-reference event parameters).
  virtual void OnControlEvent(UINT control_id, int dispid, std::vector<Variant>& args) = 0;
};

struct ControlCall {
  enum Kind { kGet, kSet, kInvoke };
  Kind kind;
  int dispid;
  std::vector<Variant> args;  // the value set, or the method's arguments
};

class Control : public Window {
 public:
  ~Control() override;

  // Creates the control as a visible child of `parent`.
  bool CreateChild(std::string_view class_name, HWND parent, UINT control_id, const RECT& rect = RECT{},
                   std::string_view caption = {});

  Variant GetProperty(int dispid);
  void SetProperty(int dispid, Variant value);
  // A method of the control.  The model answers from OnInvoke (empty by
  // default); the call is recorded either way.
  Variant Invoke(int dispid, std::vector<Variant> args = {});
  // Raises an event to the parent's sink.  Returns the arguments as the
  // handler left them.
  std::vector<Variant> FireEvent(int dispid, std::vector<Variant> args = {});
  // A click as the user makes it: WM_COMMAND (BN_CLICKED) to the parent.
  void Click();

  // Text and caption are the window text.
  std::string text() const { return GetWindowText(hwnd()); }
  void set_text(std::string_view text) { SetWindowText(hwnd(), text); }

  const std::vector<ControlCall>& calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // Property values as the model holds them (not recorded as reads).
  const std::map<int, Variant>& properties() const { return properties_; }

 protected:
  virtual Variant OnInvoke(int dispid, const std::vector<Variant>& args);
  // Lets a model answer a property it computes rather than keeps (a grid's
  // current cell), and react to a property set; by default the stored value
  // is the answer and a set only stores.
  virtual std::optional<Variant> OnGetProperty(int dispid);
  virtual void OnSetProperty(int dispid, const Variant& value);

 private:
  std::map<int, Variant> properties_;
  std::vector<ControlCall> calls_;
};

}  // namespace winport

#endif  // WINPORT_CONTROL_H_
