#include "board_dialog.h"

#include <algorithm>
#include <utility>

#include "board_painter.h"
#include "board_record.h"
#include "resources.h"
#include "winport/device_context.h"
#include "winport/display.h"
#include "winport/input_hook.h"
#include "winport/messages.h"
#include "winport/paint_messages.h"
#include "winport/window.h"

namespace talkwave {

namespace {

using namespace winport;

constexpr int kBottomGap = 40;

// One scroll bar: the position stays within [minimum, maximum - page + 1].
struct ScrollBar {
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;

  int Last() const { return std::max(minimum, maximum - page + 1); }
  // The new position for a request; `thumb` is the thumb's position.
  int Requested(int request, int thumb) const {
    switch (request) {
      case SB_LINEUP:
        return position - 1;
      case SB_LINEDOWN:
        return position + 1;
      case SB_PAGEUP:
        return position - page;
      case SB_PAGEDOWN:
        return position + page;
      case SB_THUMBPOSITION:
        return thumb;
      case SB_TOP:
        return minimum;
      case SB_BOTTOM:
        return maximum;
      default:
        // Thumb tracking is not followed: the view scrolls on release.
        return position;
    }
  }
};

}  // namespace

// The top-level window: closing hides it.
class BoardDialog::Popup : public Window {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) {
      ShowWindow(hwnd(), SW_HIDE);
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

class BoardDialog::View : public Window {
 public:
  explicit View(BoardDialog& board) : board_(board) {}

  POINT offset() const {
    return {horizontal_.position * kBoardPixelsPerColumn, vertical_.position * kBoardPixelsPerRow};
  }

  void Paint(DeviceContext& dc) const {
    const RECT client = GetClientRect(hwnd());
    dc.FillRect(client, RGB(255, 255, 255));
    std::lock_guard lock(board_.mutex_);
    DrawBoard(dc, board_.shapes_, offset(), board_.pointer_);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_HSCROLL:
        Scroll(horizontal_, wParam);
        return 0;
      case WM_VSCROLL:
        Scroll(vertical_, wParam);
        return 0;
      case WM_LBUTTONDOWN:
        // The listener's only tool captures the mouse while the button is
        // down; nothing on the board is selected or drawn by it.
        button_down_ = true;
        SetCapture(hwnd());
        return 0;
      case WM_LBUTTONUP:
        if (button_down_) {
          button_down_ = false;
          if (GetCapture() == hwnd()) ReleaseCapture();
        }
        return 0;
      case WM_PAINT:
      case WM_PRINTCLIENT:
        if (wParam != 0) Paint(*reinterpret_cast<DeviceContext*>(wParam));
        return 0;
      default:
        return Window::WindowProc(message, wParam, lParam);
    }
  }

 private:
  static void Scroll(ScrollBar& bar, WPARAM wParam) {
    const int wanted = bar.Requested(LOWORD(wParam), static_cast<std::int16_t>(HIWORD(wParam)));
    bar.position = std::clamp(wanted, bar.minimum, bar.Last());
  }

  BoardDialog& board_;
  bool button_down_ = false;
  ScrollBar horizontal_{0, 200, 111, 0};
  ScrollBar vertical_{0, 266, 120, 0};
};

BoardDialog::BoardDialog() = default;

BoardDialog::~BoardDialog() { Destroy(); }

void BoardDialog::Create(DWORD size) {
  width_ = LOWORD(size);
  height_ = HIWORD(size);
  pointer_ = LoadIcon(IDI_BOARD_POINTER);
  popup_ = std::make_unique<Popup>();
  const int y = GetSystemMetrics(SM_CYSCREEN) - height_ - kBottomGap;
  popup_->Create("#32770", "Board", WS_POPUP, {1, y, 1 + width_ + 4, y + height_ + 4});
  view_ = std::make_unique<View>(*this);
  const RECT client = GetClientRect(popup_->hwnd());
  view_->Create("BoardView", "", WS_CHILD | WS_VISIBLE, client, popup_->hwnd(), kBoardViewId);
}

void BoardDialog::Show() {
  if (popup_) ShowWindow(popup_->hwnd(), SW_SHOW);
}

void BoardDialog::Clear() {
  std::lock_guard lock(mutex_);
  shapes_.Clear();
}

void BoardDialog::Hide() {
  if (popup_) ShowWindow(popup_->hwnd(), SW_HIDE);
}

void BoardDialog::Destroy() {
  if (popup_ && popup_->hwnd() != 0) DestroyWindow(popup_->hwnd());
  view_.reset();
  popup_.reset();
}

void BoardDialog::AppendFragment(std::span<const std::uint8_t> fragment) {
  std::optional<std::string> message = stream_.Append(fragment);
  if (!message) return;
  BoardCommand command = ParseBoardMessage(*message);
  switch (command.kind) {
    case BoardCommand::Kind::kAddShape: {
      BoardShape shape = MakeBoardShape(std::move(command.shape));
      std::lock_guard lock(mutex_);
      shapes_.Add(std::move(shape));
      return;
    }
    case BoardCommand::Kind::kDeleteLast: {
      std::lock_guard lock(mutex_);
      shapes_.RemoveLast();
      return;
    }
    case BoardCommand::Kind::kClear:
      Clear();
      return;
    case BoardCommand::Kind::kIgnored:
    case BoardCommand::Kind::kDropped:
      return;
  }
}

HWND BoardDialog::hwnd() const { return popup_ ? popup_->hwnd() : 0; }

HWND BoardDialog::view() const { return view_ ? view_->hwnd() : 0; }

POINT BoardDialog::scroll_offset() const { return view_ ? view_->offset() : POINT{}; }

std::size_t BoardDialog::shape_count() const {
  std::lock_guard lock(mutex_);
  return shapes_.shapes().size();
}

Bitmap BoardDialog::Snapshot() const {
  if (!view_) return {};
  const RECT client = GetClientRect(view_->hwnd());
  Bitmap pixels(client.Width(), client.Height(), RGB(255, 255, 255));
  DeviceContext dc(pixels);
  view_->Paint(dc);
  return pixels;
}

}  // namespace talkwave
