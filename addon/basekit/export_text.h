// How Basekit's exports take and give texts: a null text is empty; a text
// result is copied into the caller's buffer of `out_size` bytes, cut to fit
// with its zero, and the result is its full length.
#ifndef BASEKIT_EXPORT_TEXT_H_
#define BASEKIT_EXPORT_TEXT_H_

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace basekit {

inline std::string_view TextOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

inline int CopyOut(const std::string& text, char* out, int out_size) {
  if (out != nullptr && out_size > 0) {
    const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(out_size) - 1);
    std::memcpy(out, text.data(), kept);
    out[kept] = '\0';
  }
  return static_cast<int>(text.size());
}

}  // namespace basekit

#endif  // BASEKIT_EXPORT_TEXT_H_
