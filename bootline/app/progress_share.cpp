/*
 * Holds the progress values behind one mutex, so the window's thread never reads a half-written
 * text.
 */
#include "app/progress_share.h"

namespace bootline {

// Texts 2 and 3 and the overall position keep their values through a reset.
void ProgressShare::Reset() {
  const std::lock_guard lock(mutex_);
  values_.texts[0].clear();
  values_.texts[1].clear();
  values_.cancel_shown = true;
  values_.bars_shown = true;
  values_.window_shown = true;
  values_.file = 0;
}

void ProgressShare::SetText(int slot, std::string_view text) {
  // A slot out of range is ignored; a text that is too long is cut to kProgressTextLimit
  // characters further down.
  if (slot < 0 || slot >= static_cast<int>(ProgressValues{}.texts.size())) return;
  const std::lock_guard lock(mutex_);
  values_.texts[static_cast<std::size_t>(slot)] = std::string(text.substr(0, kProgressTextLimit));
}

void ProgressShare::SetOverall(int percent) {
  const std::lock_guard lock(mutex_);
  values_.overall = percent;
}

void ProgressShare::SetFile(int percent) {
  const std::lock_guard lock(mutex_);
  values_.file = percent;
}

void ProgressShare::SetShown(bool cancel_button, bool bars, bool window) {
  const std::lock_guard lock(mutex_);
  values_.cancel_shown = cancel_button;
  values_.bars_shown = bars;
  values_.window_shown = window;
}

ProgressValues ProgressShare::Snapshot() const {
  // The values go out as a copy made under the lock, so the caller can read them without holding
  // it.
  const std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace bootline
