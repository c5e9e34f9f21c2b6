// The board popup: a hidden top-level window "Board" created with the
// control, shown, cleared and hidden on the server's command, and a scrolled
// view inside it (child id 3335) that draws the broadcaster's shapes.
//
// The creation size holds the height in its high 16 bits and the width in
// its low 16 bits.  The popup is topmost and sits at
// x = 1 with its bottom 40 pixels above the bottom of the screen, its client
// area plus 4 pixels each way.  Closing it hides it; the control destroys
// it.  The view has both scroll bars and scrolls by line, page, thumb
// position, top and bottom, 6 pixels per horizontal unit (range 0-200, page
// 111) and 5 per vertical unit (range 0-266, page 120); scrolling moves the
// pixels already painted and asks for the uncovered strip only.
//
// The view never paints at once: a change asks for its area (window
// coordinates) to be painted again, and the view's WM_PAINT draws that area
// alone, skipping the shapes outside it.  The mouse goes to the current tool
// (board_tools.h; the click tool unless SetTool chose another).  Deleting
// the last shape or clearing the board drops the selection, forgets the
// tools' picture and makes the click tool current again.
//
// Threads: AppendFragment runs on the network thread, everything else on
// the control's thread.  Fragments are joined and records decoded (JPEG
// included) outside the lock; the shapes, the scroll positions and the
// tools' text and picture are changed and drawn under it.
#ifndef TALKWAVE_BOARD_DIALOG_H_
#define TALKWAVE_BOARD_DIALOG_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "board_shapes.h"
#include "board_stream.h"
#include "winport/gfx/bitmap.h"
#include "winport/gfx/icon.h"
#include "winport/base/types.h"

namespace talkwave {

inline constexpr winport::UINT kBoardViewId = 3335;
inline constexpr int kBoardPixelsPerColumn = 6;
inline constexpr int kBoardPixelsPerRow = 5;

class BoardDialog {
 public:
  BoardDialog();
  ~BoardDialog();
  BoardDialog(const BoardDialog&) = delete;
  BoardDialog& operator=(const BoardDialog&) = delete;

  // `size` holds the height in its high 16 bits and the width in its low.
  void Create(winport::DWORD size);
  void Show();
  // Deletes every shape.
  void Clear();
  void Hide();
  void Destroy();
  void AppendFragment(std::span<const std::uint8_t> fragment);

  // The tool the mouse works with (board_tools.h).
  void SetTool(int id);
  int tool() const;
  // What the text tools write (Windows-1252).
  void SetToolText(std::string text);
  // The JPEG file the picture tools place; false when it cannot be read or
  // decoded (the tools then have no picture).
  bool SetPicturePath(std::string_view windows_path);

  winport::HWND hwnd() const;
  winport::HWND view() const;
  winport::POINT scroll_offset() const;
  std::size_t shape_count() const;
  // A copy of the shapes as they are now.
  std::vector<BoardShape> shapes() const;
  // Paints what waits to be painted, then returns the view's pixels.
  winport::Bitmap Snapshot() const;

 private:
  class Popup;
  class View;

  // Asks the view's thread to drop what the tool was doing.
  void CancelTool();

  winport::Icon pointer_;
  BoardStream stream_;  // network thread only
  mutable std::mutex mutex_;
  ShapeList shapes_;          // guarded by mutex_
  std::string tool_text_;     // guarded by mutex_
  winport::Bitmap tool_picture_;  // guarded by mutex_
  std::unique_ptr<Popup> popup_;
  std::unique_ptr<View> view_;
};

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_DIALOG_H_
