/*
 * Gives a control a child window, a property store and a log of the calls made on it. Property
 * reads, writes and method calls are logged in calls_ and pass through virtual hooks that do
 * nothing by default, so a derived control overrides just what it needs. Events and clicks go the
 * other way, to the parent window.
 */
#include "winport/shell/activex_control.h"

namespace winport {

Control::~Control() {
  if (hwnd()) DestroyWindow(hwnd());
}

bool Control::CreateChild(std::string_view class_name, HWND parent, UINT control_id, const RECT& rect,
                          std::string_view caption) {
  return Create(class_name, caption, WS_CHILD | WS_VISIBLE, rect, parent, control_id);
}

Variant Control::GetProperty(int dispid) {
  calls_.push_back(ControlCall{ControlCall::kGet, dispid, {}});
  // A computed value wins over the stored one; a property never set reads as an empty Variant.
  if (auto computed = OnGetProperty(dispid)) return *computed;
  auto it = properties_.find(dispid);
  return it == properties_.end() ? Variant{} : it->second;
}

void Control::SetProperty(int dispid, Variant value) {
  calls_.push_back(ControlCall{ControlCall::kSet, dispid, {value}});
  properties_[dispid] = value;
  OnSetProperty(dispid, value);
}

Variant Control::Invoke(int dispid, std::vector<Variant> args) {
  // The hook runs before args is moved into the log, so calls it makes on this control are logged
  // ahead of this one.
  Variant answer = OnInvoke(dispid, args);
  calls_.push_back(ControlCall{ControlCall::kInvoke, dispid, std::move(args)});
  return answer;
}

Variant Control::OnInvoke(int, const std::vector<Variant>&) { return {}; }

std::optional<Variant> Control::OnGetProperty(int) { return std::nullopt; }

void Control::OnSetProperty(int, const Variant&) {}

std::vector<Variant> Control::FireEvent(int dispid, std::vector<Variant> args) {
  // A parent that is not an event sink is passed over, and args come back as given.
  if (auto* sink = dynamic_cast<ControlEventSink*>(FromHandle(GetParent(hwnd())))) {
    sink->OnControlEvent(static_cast<UINT>(GetDlgCtrlID(hwnd())), dispid, args);
  }
  return args;
}

void Control::Click() {
  const HWND parent = GetParent(hwnd());
  SendMessage(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd())), BN_CLICKED),
              static_cast<LPARAM>(hwnd()));
}

}  // namespace winport
