#include "winport/shell/activex_control.h"

#include "winport/ui/window.h"

namespace winport {

ActiveXControl::~ActiveXControl() {
  if (hwnd()) DestroyWindow(hwnd());
}

bool ActiveXControl::CreateChild(std::string_view class_name, HWND parent, UINT control_id, const RECT& rect,
                          std::string_view caption) {
  return Create(class_name, caption, WS_CHILD | WS_VISIBLE, rect, parent, control_id);
}

Variant ActiveXControl::GetProperty(int dispid) {
  calls_.push_back(ControlCall{ControlCall::kGet, dispid, {}});
  if (auto computed = OnGetProperty(dispid)) return *computed;
  auto it = properties_.find(dispid);
  return it == properties_.end() ? Variant{} : it->second;
}

void ActiveXControl::SetProperty(int dispid, Variant value) {
  calls_.push_back(ControlCall{ControlCall::kSet, dispid, {value}});
  properties_[dispid] = value;
  OnSetProperty(dispid, value);
}

Variant ActiveXControl::Invoke(int dispid, std::vector<Variant> args) {
  Variant answer = OnInvoke(dispid, args);
  calls_.push_back(ControlCall{ControlCall::kInvoke, dispid, std::move(args)});
  return answer;
}

Variant ActiveXControl::OnInvoke(int, const std::vector<Variant>&) { return {}; }

std::optional<Variant> ActiveXControl::OnGetProperty(int) { return std::nullopt; }

void ActiveXControl::OnSetProperty(int, const Variant&) {}

std::vector<Variant> ActiveXControl::FireEvent(int dispid, std::vector<Variant> args) {
  if (auto* sink = dynamic_cast<ControlEventSink*>(FromHandle(GetParent(hwnd())))) {
    sink->OnControlEvent(static_cast<UINT>(GetDlgCtrlID(hwnd())), dispid, args);
  }
  return args;
}

void ActiveXControl::Click() {
  const HWND parent = GetParent(hwnd());
  SendMessage(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd())), BN_CLICKED),
              static_cast<LPARAM>(hwnd()));
}

}  // namespace winport
