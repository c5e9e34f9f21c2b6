// The values the download progress display shows, shared between the threads
// that set them (the login window's and the gateway socket's worker) and the
// display's own thread, under one lock.  Writers hold the lock only while
// copying their value; the display copies the whole record and formats its
// controls after releasing it.  Any thread.
#ifndef BOOTLINE_APP_PROGRESS_SHARE_H_
#define BOOTLINE_APP_PROGRESS_SHARE_H_

#include <array>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace bootline {

// A text slot holds at most this many characters.
inline constexpr std::size_t kProgressTextLimit = 256;

struct ProgressValues {
  // 0: files received, 1: files to receive, 2: size of the current file,
  // 3: the status line.
  std::array<std::string, 4> texts;
  bool cancel_shown = true;
  bool bars_shown = true;
  bool window_shown = true;
  int overall = 0;  // upper bar, 0-100
  int file = 0;     // lower bar, 0-100
};

class ProgressShare {
 public:
  // Empties texts 0 and 1, shows everything and puts the file bar at 0;
  // texts 2 and 3 and the overall bar keep their values.
  void Reset();
  // Slots outside 0-3 are ignored; a longer text is cut.
  void SetText(int slot, std::string_view text);
  void SetOverall(int percent);
  void SetFile(int percent);
  void SetShown(bool cancel_button, bool bars, bool window);
  ProgressValues Snapshot() const;

 private:
  mutable std::mutex mutex_;
  ProgressValues values_;
};

}  // namespace bootline

#endif  // BOOTLINE_APP_PROGRESS_SHARE_H_
