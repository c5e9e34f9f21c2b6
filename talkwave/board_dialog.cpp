/*
 * Carries the broadcaster's messages and the user's mouse into one shape list and repaints what
 * they change. AppendFragment completes a message, changes shapes_ under mutex_ and asks View for
 * the areas touched; View's later WM_PAINT draws them through DrawBoard and copies the result into
 * pixels_, which Snapshot returns. Mouse messages take the other way in: View hands them to the
 * current tool, which works on the same shapes through ToolTarget. View holds a reference to the
 * board, so it has to go before the board's members do. Create comes first: until then, and after
 * Destroy, the other methods find no window and skip that part.
 */
#include "board_dialog.h"

#include <utility>

#include "board_geometry.h"
#include "board_painter.h"
#include "board_record.h"
#include "board_tools.h"
#include "jpeg_picture.h"
#include "resources.h"
#include "winport/gfx/device_context.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/ui/input.h"
#include "winport/base/messages.h"
#include "winport/base/paint_messages.h"
#include "winport/base/rect.h"
#include "winport/ui/window.h"

namespace talkwave {

namespace {

using namespace winport;

constexpr int kBottomGap = 40;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Posted to the view: the current tool drops what it was doing.
constexpr UINT kCancelToolMessage = WM_USER + 1;

// The position a scroll request asks for; `thumb` is the thumb's position.
int RequestedPosition(const SCROLLINFO& bar, int request, int thumb) {
  // The answer is not held to the bar's range: SB_LINEUP at position 0 gives -1. Scroll hands it
  // to SetScrollPos and then reads back the position that took effect.
  switch (request) {
    case SB_LINEUP:
      return bar.nPos - 1;
    case SB_LINEDOWN:
      return bar.nPos + 1;
    case SB_PAGEUP:
      return bar.nPos - static_cast<int>(bar.nPage);
    case SB_PAGEDOWN:
      return bar.nPos + static_cast<int>(bar.nPage);
    case SB_THUMBPOSITION:
      return thumb;
    case SB_TOP:
      return bar.nMin;
    case SB_BOTTOM:
      return bar.nMax;
    default:
      // Thumb tracking is not followed: the view scrolls on release.
      return bar.nPos;
  }
}

}  // namespace

// The top-level window: closing hides it.
class BoardDialog::Popup : public Window {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The message stops here instead of reaching the base class, so the window and its view stay
    // and a later Show brings back the same board.
    if (message == WM_CLOSE) {
      ShowWindow(hwnd(), SW_HIDE);
      return 0;
    }
    return Window::WindowProc(message, wParam, lParam);
  }
};

class BoardDialog::View : public Window, public ToolTarget {
 public:
  explicit View(BoardDialog& board) : board_(board) {}
  ~View() override {
    // The handle is tested because destroying the popup may already have taken this child window
    // with it.
    if (hwnd() != 0) DestroyWindow(hwnd());
  }

  // Under the board's lock (the scroll positions change under it).
  POINT offset() const {
    // Positions 10 and 20 give an offset of {60, 100}. A board point is the client point plus this
    // offset.
    return {GetScrollPos(hwnd(), SB_HORZ) * kBoardPixelsPerColumn, GetScrollPos(hwnd(), SB_VERT) * kBoardPixelsPerRow};
  }
  const Bitmap& pixels() const { return pixels_; }
  int tool() const { return tool_; }

  // ToolTarget, under the board's lock.
  ShapeList& shapes() override { return board_.shapes_; }
  // The area is that of the shape as it is now, so whoever moves or removes a shape must also ask
  // for the area it had before. The pointer's size is needed because an icon draws the pointer,
  // not its own rectangle.
  void Repaint(const BoardShape& shape) override {
    const Icon& pointer = board_.pointer_;
    RepaintArea(ShapeArea(shape, {pointer.colour.width(), pointer.colour.height()}));
  }
  void RepaintArea(const RECT& board_area) override {
    const POINT at = offset();
    // With an offset of {60, 100}, board point {70, 130} is client point {10, 30}. No erase is
    // asked for, as OnPaint starts from white anyway.
    const RECT area = OffsetRect(board_area, -at.x, -at.y);
    InvalidateRect(hwnd(), &area, FALSE);
  }
  void HoldMouse(bool hold) override {
    if (hold) {
      // Capture keeps the mouse messages of a drag coming when the pointer leaves the view. It is
      // released only while this view holds it, so another window's capture is left alone.
      SetCapture(hwnd());
    } else if (GetCapture() == hwnd()) {
      ReleaseCapture();
    }
  }
  void SetTool(int id) override { tool_ = id; }
  const std::string& tool_text() const override { return board_.tool_text_; }
  const Bitmap& tool_picture() const override { return board_.tool_picture_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
      case WM_SIZE: {
        const RECT client = GetClientRect(hwnd());
        // The new bitmap is blank and nothing is copied from the old one, so the whole client area
        // has to be painted again.
        pixels_ = Bitmap(client.Width(), client.Height(), kWhite);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return 0;
      }
      case WM_HSCROLL:
        Scroll(SB_HORZ, wParam, kBoardPixelsPerColumn, 0);
        return 0;
      case WM_VSCROLL:
        Scroll(SB_VERT, wParam, 0, kBoardPixelsPerRow);
        return 0;
      case WM_LBUTTONDOWN:
        button_down_ = true;
        WithTool(lParam, [&](DrawTool& tool, POINT point) { tool.ButtonDown(*this, point, wParam); });
        return 0;
      case WM_LBUTTONUP:
        // A release whose press did not happen in this view is not passed to the tool.
        if (button_down_) {
          button_down_ = false;
          WithTool(lParam, [&](DrawTool& tool, POINT point) { tool.ButtonUp(*this, point); });
        }
        return 0;
      case WM_MOUSEMOVE:
        WithTool(lParam, [&](DrawTool& tool, POINT point) { tool.MouseMove(*this, point); });
        return 0;
      case kCancelToolMessage:
        WithTool(0, [&](DrawTool& tool, POINT) { tool.Cancel(*this); });
        return 0;
      case WM_PAINT:
        OnPaint();
        return 0;
      default:
        return Window::WindowProc(message, wParam, lParam);
    }
  }

 private:
  // Runs the current tool, if there is one, at the mouse's board point.
  template <typename F>
  void WithTool(LPARAM lParam, F run) {
    // The lock is held for the whole tool call and std::mutex is not recursive, so neither the
    // tool nor the ToolTarget methods it calls may take it again. An id without a tool does
    // nothing.
    std::lock_guard lock(board_.mutex_);
    DrawTool* tool = tools_.Find(tool_);
    if (tool == nullptr) return;
    const POINT client = PointOfLParam(lParam);
    const POINT at = offset();
    run(*tool, POINT{client.x + at.x, client.y + at.y});
  }

  // Draws the area waiting to be painted, on white, into the view's pixels.
  void OnPaint() {
    const RECT area = IntersectRect(BeginPaint(hwnd()).rcPaint, GetClientRect(hwnd()));
    if (IsRectEmpty(area)) return;
    // The scratch bitmap is only as large as the area. For {60, 100, 90, 120} it is 30 by 20, and
    // the origin {-60, -100} puts client pixel {60, 100} at its corner.
    Bitmap memory(area.Width(), area.Height(), kWhite);
    DeviceContext dc(memory);
    dc.SetOrigin({-area.left, -area.top});
    {
      std::lock_guard lock(board_.mutex_);
      DrawBoard(dc, board_.shapes_, offset(), board_.pointer_, area);
    }
    // Only finished drawing reaches pixels_, so it never holds a half-drawn area.
    DeviceContext(pixels_).BitBlt(area.left, area.top, area.Width(), area.Height(), memory, 0, 0);
  }

  // Moves the painted pixels with the view and asks for the strip uncovered.
  void Scroll(int bar, WPARAM wParam, int column_pixels, int row_pixels) {
    std::lock_guard lock(board_.mutex_);
    SCROLLINFO info;
    GetScrollInfo(hwnd(), bar, &info);
    SetScrollPos(hwnd(), bar, RequestedPosition(info, LOWORD(wParam), static_cast<std::int16_t>(HIWORD(wParam))));
    // Old minus new position, as the pixels move against the scroll: from row 10 to row 11 is -1
    // unit, so dy is -5 and the picture moves up. At the end of the range the position stays, and
    // nothing is done.
    const int units = info.nPos - GetScrollPos(hwnd(), bar);
    if (units == 0) return;
    const int dx = units * column_pixels;
    const int dy = units * row_pixels;
    // The waiting area was given for the old position. It is taken out here and asked for again at
    // its shifted place; otherwise the stale pixels would move away from the area to be painted.
    const PAINTSTRUCT waiting = BeginPaint(hwnd());  // moves with the pixels
    // A second bitmap is used because source and destination overlap.
    Bitmap moved(pixels_.width(), pixels_.height(), kWhite);
    DeviceContext(moved).BitBlt(dx, dy, pixels_.width(), pixels_.height(), pixels_, 0, 0);
    pixels_ = std::move(moved);
    const RECT client = GetClientRect(hwnd());
    const RECT kept = IntersectRect(OffsetRect(client, dx, dy), client);
    if (!IsRectEmpty(waiting.rcPaint)) {
      const RECT shifted = OffsetRect(waiting.rcPaint, dx, dy);
      InvalidateRect(hwnd(), &shifted, waiting.fErase);
    }
    // What is not kept: one strip on the side the view moved towards.
    RECT uncovered = client;
    // In a client area of 300 by 200 with dy = -5, the kept part is {0, 0, 300, 195} and the strip
    // asked for is {0, 195, 300, 200}.
    if (dx < 0) uncovered.left = kept.right;
    if (dx > 0) uncovered.right = kept.left;
    if (dy < 0) uncovered.top = kept.bottom;
    if (dy > 0) uncovered.bottom = kept.top;
    InvalidateRect(hwnd(), &uncovered, TRUE);
  }

  BoardDialog& board_;
  Bitmap pixels_;  // what the window shows
  DrawTools tools_;
  int tool_ = kClickTool;
  bool button_down_ = false;
};

// Defined here, where Popup and View are complete types, as the unique_ptr members need.
BoardDialog::BoardDialog() = default;

// Destroy runs in the body, while the lock and the shapes that View refers to still exist.
BoardDialog::~BoardDialog() { Destroy(); }

void BoardDialog::Create(DWORD size) {
  const int width = LOWORD(size);
  const int height = HIWORD(size);
  pointer_ = LoadIcon(IDI_BOARD_POINTER);
  // Centred first, then made topmost at its size, then put at the bottom
  // left of the screen with 4 pixels more each way.
  popup_ = std::make_unique<Popup>();
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  const int left = (screen_width - width) / 2;
  const int top = (screen_height - height) / 2;
  popup_->Create("#32770", "Board", WS_POPUP, {left, top, left + width, top + height});
  SetWindowPos(popup_->hwnd(), HWND_TOPMOST, 0, 0, width, height, SWP_NOMOVE);
  // On a screen 768 high, a client area of 300 by 200 puts the popup's top at 768 - 200 - 40 = 528
  // and makes it 304 by 204.
  const RECT dialog_client = GetClientRect(popup_->hwnd());
  MoveWindow(popup_->hwnd(), 1, screen_height - dialog_client.Height() - kBottomGap, dialog_client.Width() + 4,
             dialog_client.Height() + 4);

  view_ = std::make_unique<View>(*this);
  // Created after the last move, so the view fills the client area at its final size.
  view_->Create("BoardView", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL,
                GetClientRect(popup_->hwnd()), popup_->hwnd(), kBoardViewId);
  const HWND view = view_->hwnd();
  SetScrollInfo(view, SB_HORZ, {.fMask = SIF_RANGE, .nMin = 0, .nMax = 100});
  // The bars count units, not pixels: a page of 111 columns is 666 pixels, one of 120 rows 600.
  SetScrollInfo(view, SB_HORZ, {.fMask = SIF_RANGE | SIF_PAGE, .nMin = 0, .nMax = 200, .nPage = 111});
  SetScrollInfo(view, SB_VERT, {.fMask = SIF_RANGE | SIF_PAGE, .nMin = 0, .nMax = 266, .nPage = 120});
}

void BoardDialog::Show() {
  if (popup_) ShowWindow(popup_->hwnd(), SW_SHOW);
}

void BoardDialog::Clear() {
  {
    // The lock ends before CancelTool, which can run the tool at once and would take it again.
    std::lock_guard lock(mutex_);
    shapes_.Clear();
    tool_picture_ = {};
  }
  if (view_) InvalidateRect(view_->hwnd(), nullptr, TRUE);
  CancelTool();
}

void BoardDialog::Hide() {
  if (popup_) ShowWindow(popup_->hwnd(), SW_HIDE);
}

void BoardDialog::Destroy() {
  // The windows go first, while both C++ objects are still there to receive the messages this
  // sends.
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
      // Done before Add, while the old icon still carries the active flag it is found by.
      if (shape.record.tag == kTagIcon && view_) {
        // The icon that stops being active disappears.
        for (const BoardShape& other : shapes_.shapes()) {
          if (other.active) view_->Repaint(other);
        }
      }
      const std::uint64_t serial = shapes_.Add(std::move(shape));
      // The shape was moved into the list, so it is looked up by its serial; under the same lock
      // it cannot have been removed.
      if (view_) view_->Repaint(*shapes_.Find(serial));
      return;
    }
    case BoardCommand::Kind::kDeleteLast: {
      {
        std::lock_guard lock(mutex_);
        for (BoardShape& shape : shapes_.shapes()) {
          if (!shape.selected) continue;
          shape.selected = false;
          if (view_) view_->Repaint(shape);
        }
        tool_picture_ = {};
        // Read before the removal, while the last shape is still there. When an active icon goes,
        // an earlier one may become active and appear, so its area is asked for too.
        const bool icon_goes = !shapes_.shapes().empty() && shapes_.shapes().back().active;
        const RECT area = shapes_.RemoveLast();
        if (view_ && !IsRectEmpty(area)) view_->RepaintArea(area);
        if (icon_goes && view_) {
          for (const BoardShape& shape : shapes_.shapes()) {
            if (shape.active) view_->Repaint(shape);
          }
        }
      }
      CancelTool();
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

void BoardDialog::CancelTool() {
  if (!view_) return;
  // On the view's own thread the cancel is done on return; from another thread it is only queued,
  // so the caller does not wait. Both ways end in WithTool, so the caller must not hold mutex_.
  if (IsOwnedByCurrentThread(view_->hwnd())) {
    SendMessage(view_->hwnd(), kCancelToolMessage);
  } else {
    PostMessage(view_->hwnd(), kCancelToolMessage);
  }
}

void BoardDialog::SetTool(int id) {
  // The choice lives in the view: one made before Create is lost, and a new view starts with the
  // click tool.
  if (view_) view_->SetTool(id);
}

int BoardDialog::tool() const { return view_ ? view_->tool() : kClickTool; }

void BoardDialog::SetToolText(std::string text) {
  std::lock_guard lock(mutex_);
  tool_text_ = std::move(text);
}

bool BoardDialog::SetPicturePath(std::string_view windows_path) {
  const FileResult<std::string> bytes = ReadWholeFile(windows_path);
  Bitmap picture = bytes.ok() ? DecodeJpeg(*bytes) : Bitmap{};
  std::lock_guard lock(mutex_);
  // A failed read or decode stores an empty bitmap, so the earlier picture does not survive it.
  // The result is taken from the member because `picture` has been moved from.
  tool_picture_ = std::move(picture);
  return !tool_picture_.empty();
}

HWND BoardDialog::hwnd() const { return popup_ ? popup_->hwnd() : 0; }

HWND BoardDialog::view() const { return view_ ? view_->hwnd() : 0; }

POINT BoardDialog::scroll_offset() const {
  std::lock_guard lock(mutex_);
  return view_ ? view_->offset() : POINT{};
}

std::size_t BoardDialog::shape_count() const {
  std::lock_guard lock(mutex_);
  return shapes_.shapes().size();
}

std::vector<BoardShape> BoardDialog::shapes() const {
  std::lock_guard lock(mutex_);
  return shapes_.shapes();
}

Bitmap BoardDialog::Snapshot() const {
  if (!view_) return {};
  // This paints through OnPaint, which takes mutex_, so the lock must not be held here.
  UpdateWindow(view_->hwnd());
  return view_->pixels();
}

}  // namespace talkwave
