// The order in which keys and an input method's answers reach a window.
//
// Every key goes through the input method's filter first.  The filter may
// leave a key (the window gets it as it is), take it and answer at once
// (a simple method commits the key's own character while filtering), or take
// it and answer later: fcitx5 asks its daemon, then either sends composition
// and commits, or puts the key back into the event stream (the same key,
// same time) for the filter to leave.  The window must see each press once:
// as itself when the method did not use it, as taken (VK_PROCESSKEY) when it
// did, and text made while filtering after its key; a release once, as it is.
// A taken key waits until the method puts it or a later key back (it answers
// in order, so every key before that one was used); a composition or commit
// that comes later goes out at once, so it may come before the taken key it
// belongs to.
//
// Not thread-safe: the display thread owns one per native window.
#ifndef WINPORT_SRC_DISPLAY_IME_KEY_ORDER_H_
#define WINPORT_SRC_DISPLAY_IME_KEY_ORDER_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "winport/ui/display_driver.h"

namespace winport::display {

// What tells a key put back by the input method from a new one.
struct KeyId {
  int keycode = 0;
  std::uint32_t time = 0;
  bool down = true;
  friend bool operator==(const KeyId&, const KeyId&) = default;
};

class ImeKeyOrder {
 public:
  explicit ImeKeyOrder(DisplayEventSink post) : post_(std::move(post)) {}

  // Brackets one call of the input method's filter: what it says meanwhile
  // (Answer) belongs to this key.
  void BeginFilter() { filtering_ = true; }
  void EndFilter(const KeyEvent& key, KeyId id, bool taken);

  // A composition or a commit from the input method.
  void Answer(DisplayEvent&& event);

  // The window lost the keyboard (or its input method): keys still waiting
  // were used by the method.
  void Flush() { PostUsed(waiting_.size()); }

 private:
  struct Waiting {
    KeyEvent key;
    KeyId id;
  };
  // The first `count` waiting keys were used by the input method.
  void PostUsed(std::size_t count);
  void PostAnswers(std::vector<DisplayEvent>& answers);

  DisplayEventSink post_;
  bool filtering_ = false;
  std::vector<DisplayEvent> answers_;  // said while filtering
  std::deque<Waiting> waiting_;        // keys taken, in the order they came
};

}  // namespace winport::display

#endif  // WINPORT_SRC_DISPLAY_IME_KEY_ORDER_H_
