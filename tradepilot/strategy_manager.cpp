/*
 * Hosts two editor pages in one tab page and lets two radio buttons choose which one is visible. A
 * click on the other radio goes through MayLeave, which may save or drop the shown page's edits or
 * refuse the switch, and only then does Show change the page. selector_ ties this together: it
 * decides whose modified flag counts and which save command is sent. Both pages must exist before
 * Show runs, so OnCreatePage builds them first.
 */
#include "strategy_manager.h"

#include <string>

#include "page_command.h"
#include "terminal/utilbox/window_registry.h"
#include "winport/shell/message_box.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {
constexpr int kTopLabelHeight = 28;
constexpr int kSideLabelWidth = 3;
}  // namespace

// The pages go first, editor before group, while the radios, the labels and this window still
// exist. Plain member destruction would take the controls first and the group before the editor.
StrategyManager::~StrategyManager() {
  editor_.reset();
  group_.reset();
}

bool StrategyManager::OnCreatePage() {
  editor_radio_.CreateChild("VQRadio", hwnd(), kEditorRadioId, winport::RECT{8, 4, 100, 24});
  group_radio_.CreateChild("VQRadio", hwnd(), kGroupRadioId, winport::RECT{110, 4, 220, 24});
  editor_radio_.set_text(cp949(u8"전략편집"));
  group_radio_.set_text(cp949(u8"위임계좌편집"));
  editor_radio_.SetProperty(terminal::dispid::kCheckSet, std::int64_t{1});
  top_label_.CreateChild("VQLabel", hwnd(), 14184);
  left_label_.CreateChild("VQLabel", hwnd(), 14185);
  right_label_.CreateChild("VQLabel", hwnd(), 14186);
  for (terminal::VQLabel* label : {&top_label_, &left_label_, &right_label_}) {
    label->SetProperty(terminal::dispid::kLabelBackground, std::int64_t{52});
  }
  editor_ = std::make_unique<StrategyEditorDlg>(hwnd());
  group_ = std::make_unique<StrategyGroupDlg>(hwnd());
  // Registration waits until both windows exist, so a failure here registers neither name, and
  // CreatePage then destroys the container window.
  if (!editor_->CreateModeless() || !group_->CreateModeless()) return false;
  terminal::FRegWindow(kStrategyEditorName, editor_.get());
  terminal::FRegWindow(kStrategyGroupName, group_.get());
  const winport::RECT client = winport::GetClientRect(hwnd());
  Layout(client.right - client.left, client.bottom - client.top);
  Show(kStrategyEditor);
  return true;
}

bool StrategyManager::editor_changed() const {
  // Edits in the hidden page are not looked at. Before OnCreatePage the null check makes the
  // answer false.
  if (selector_ == kStrategyEditor) return editor_ && editor_->modified() == 1;
  return group_ && group_->modified() == 1;
}

void StrategyManager::Show(int selector) {
  selector_ = selector;
  winport::ShowWindow(editor_->hwnd(), selector == kStrategyEditor ? winport::SW_SHOW : winport::SW_HIDE);
  winport::ShowWindow(group_->hwnd(), selector == kGroupEditor ? winport::SW_SHOW : winport::SW_HIDE);
}

// Unchanged pages may be left at once. No discards the edits and leaves; Yes leaves only if the
// page answers the save with nonzero; Cancel or a failed save falls through to the refusal.
bool StrategyManager::MayLeave() {
  if (!editor_changed()) return true;
  const bool strategy = selector_ == kStrategyEditor;
  winport::Window* page = strategy ? static_cast<winport::Window*>(editor_.get()) : group_.get();
  const int answer = winport::MessageBox(
      hwnd(), cp949(strategy ? u8"전략을 저장하시겠습니까?" : u8"계좌그룹을 저장하시겠습니까?"),
      cp949(u8"전략/계좌 관리"), winport::MB_YESNOCANCEL | winport::MB_ICONINFORMATION);
  if (answer == winport::IDNO) {
    winport::SendMessage(page->hwnd(), UM_PAGE_COMMAND, kPageShow, 0);  // drops the edits
    return true;
  }
  if (answer == winport::IDYES) {
    // SendMessage returns only after the page has handled the command, so a pointer into this
    // local string stays valid long enough.
    const std::string save(strategy ? kSaveStrategyCommand : kSaveGroupCommand);
    if (winport::SendMessage(page->hwnd(), UM_PAGE_COMMAND, kPageSave, reinterpret_cast<winport::LPARAM>(save.c_str())) !=
        0) {
      return true;
    }
  }
  // The check marks are set back to the page that stays, because the click may already have moved
  // them.
  editor_radio_.SetProperty(terminal::dispid::kCheckSet, std::int64_t{strategy ? 1 : 0});
  group_radio_.SetProperty(terminal::dispid::kCheckSet, std::int64_t{strategy ? 0 : 1});
  return false;
}

void StrategyManager::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>&) {
  if (dispid != terminal::dispid::kClick) return;
  // Other controls give 0 and are ignored, and a click on the shown page's own radio asks nothing.
  const int wanted = control_id == kEditorRadioId ? kStrategyEditor : control_id == kGroupRadioId ? kGroupEditor : 0;
  if (wanted == 0 || wanted == selector_) return;
  if (!MayLeave()) return;
  editor_radio_.SetProperty(terminal::dispid::kCheckSet, std::int64_t{wanted == kStrategyEditor ? 1 : 0});
  group_radio_.SetProperty(terminal::dispid::kCheckSet, std::int64_t{wanted == kGroupEditor ? 1 : 0});
  Show(wanted);
}

// At 800 by 600 the right label starts at x 797 and y 27, one pixel under the top label, and a
// page gets 798 by 572 at (1, 28).
void StrategyManager::Layout(int width, int height) {
  winport::MoveWindow(top_label_.hwnd(), 0, 0, width, kTopLabelHeight);
  const int side_top = kTopLabelHeight - 1;
  winport::MoveWindow(left_label_.hwnd(), 0, side_top, kSideLabelWidth, height - side_top);
  winport::MoveWindow(right_label_.hwnd(), width - kSideLabelWidth, side_top, kSideLabelWidth, height - side_top);
  for (winport::Window* page : {static_cast<winport::Window*>(editor_.get()), static_cast<winport::Window*>(group_.get())}) {
    // A WM_SIZE may come before the pages are made, hence the checks.
    if (page && page->hwnd()) winport::MoveWindow(page->hwnd(), 1, kTopLabelHeight, width - 2, height - kTopLabelHeight);
  }
}

winport::LRESULT StrategyManager::WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) {
  if (message == winport::WM_SIZE) {
    Layout(static_cast<int>(winport::LOWORD(static_cast<winport::DWORD>(lParam))),
           static_cast<int>(winport::HIWORD(static_cast<winport::DWORD>(lParam))));
  }
  return TabPage::WindowProc(message, wParam, lParam);
}

}  // namespace tradepilot
