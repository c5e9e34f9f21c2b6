// The board popup, as far as the control hands work to it: created hidden
// with the popup's size, shown, cleared and hidden on the server's command,
// destroyed with the control, and fed the board fragments of the stream.
// The window, its view, the joining of fragments and the shapes come with
// the board itself; until then these calls do nothing.
//
// The control's thread creates, shows, hides and destroys the board;
// AppendFragment is called on the network thread.
#ifndef TALKWAVE_BOARD_DIALOG_H_
#define TALKWAVE_BOARD_DIALOG_H_

#include <cstdint>
#include <span>

#include "winport/types.h"

namespace talkwave {

class BoardDialog {
 public:
  // `size` holds the height in its high 16 bits and the width in its low.
  void Create(winport::DWORD size);
  void Show();
  void Clear();
  void Hide();
  void Destroy();
  void AppendFragment(std::span<const std::uint8_t> fragment);
};

}  // namespace talkwave

#endif  // TALKWAVE_BOARD_DIALOG_H_
