#include "ime_key_order.h"

#include <algorithm>

#include "winport/ui/key_codes.h"

namespace winport::display {
namespace {

// More keys than a person types ahead of an input method; beyond it the
// method is taken to have used the oldest.
constexpr std::size_t kMostWaiting = 64;

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A simple input method takes every printable key and commits its character
// while filtering: that is the key typing itself, not a composition.
bool TypedItself(const KeyEvent& key, const std::vector<DisplayEvent>& answers) {
  if (answers.size() != 1 || key.character < 0x20 || key.character == 0x7F) return false;
  const auto* commit = std::get_if<ImeCommitEvent>(&answers.front());
  return commit != nullptr && commit->text == Utf8(key.character);
}

}  // namespace

void ImeKeyOrder::PostUsed(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    KeyEvent key = std::move(waiting_.front().key);
    waiting_.pop_front();
    if (key.down) key.taken_by_ime = true;
    post_(std::move(key));
  }
}

void ImeKeyOrder::PostAnswers(std::vector<DisplayEvent>& answers) {
  for (DisplayEvent& answer : answers) post_(std::move(answer));
}

void ImeKeyOrder::EndFilter(const KeyEvent& filtered, KeyId id, bool taken) {
  filtering_ = false;
  std::vector<DisplayEvent> answers = std::move(answers_);
  answers_.clear();

  KeyEvent key = filtered;
  const auto back = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.id == id; });
  const bool put_back = back != waiting_.end();
  if (put_back) {
    // Keys before it were used; the key itself keeps what it had when it first came.
    const auto before = static_cast<std::size_t>(back - waiting_.begin());
    PostUsed(before);
    key = std::move(waiting_.front().key);
    waiting_.pop_front();
  } else if (!taken || !answers.empty()) {
    // A method that answers while filtering has answered every key before.
    Flush();
  }

  if (!taken || TypedItself(key, answers)) {
    post_(std::move(key));
    if (!taken) PostAnswers(answers);
    return;
  }
  if (put_back || !answers.empty()) {
    if (key.down) key.taken_by_ime = true;
    post_(std::move(key));
    PostAnswers(answers);
    return;
  }
  waiting_.push_back({std::move(key), id});
  if (waiting_.size() > kMostWaiting) PostUsed(1);
}

void ImeKeyOrder::Answer(DisplayEvent&& event) {
  if (filtering_) {
    answers_.push_back(std::move(event));
  } else {
    post_(std::move(event));
  }
}

}  // namespace winport::display
