/*
 * Turns each text byte into a pair of bytes by adding a key byte, and turns pairs back by
 * subtracting it. The form of a pair tells the decoder which of three cases the encoder took. Both
 * directions need the same key, since the output does not name it.
 */
#include "app/scramble.h"

#include <cstdint>

#include "winport/os/ini.h"

namespace bootline {

namespace {

constexpr std::uint8_t kEqualsPair = 0x7D;  // a sum of 61 ('=') is written 7D 7D
constexpr std::uint8_t kMarker = 0x7F;

// Whether plain char is signed depends on the platform; the cast fixes the range at -128..127.
int Signed(char c) { return static_cast<std::int8_t>(c); }

std::string_view UsableKey(std::string_view key) {
  return key.size() == kScrambleKeySize ? key : kDefaultScrambleKey;
}

}  // namespace

std::string ScrambleKeyFromSettings(const std::string& comms_ini) {
  return winport::GetProfileText("STARTER", "SCRAMBLE_KEY", kDefaultScrambleKey, comms_ini);
}

int ScrambleText(std::string& text, std::string_view key) {
  key = UsableKey(key);
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int sum = Signed(text[i]) + Signed(key[i % kScrambleKeySize]);
    if (sum == 61) {
      out += static_cast<char>(kEqualsPair);
      out += static_cast<char>(kEqualsPair);
    } else if (sum >= 128) {
      out += static_cast<char>(kMarker);
      // Key 'Q' (81) and text 'a' (97) give 178, written as 7F 65, since 178 - 77 = 101.
      out += static_cast<char>(static_cast<std::uint8_t>(sum - 77));
    } else {
      out += static_cast<char>(static_cast<std::uint8_t>(sum));
      out += static_cast<char>(kMarker);
    }
  }
  text = std::move(out);
  return 1;
}

int UnscrambleText(std::string& text, std::string_view key) {
  key = UsableKey(key);
  std::string out;
  out.reserve(text.size() / 2);
  for (std::size_t pair = 0; pair + 1 < text.size(); pair += 2) {
    const auto a = static_cast<std::uint8_t>(text[pair]);
    const auto b = static_cast<std::uint8_t>(text[pair + 1]);
    const int k = Signed(key[(pair / 2) % kScrambleKeySize]);
    int plain;
    if (a == kEqualsPair && b == kEqualsPair) {
      plain = 61 - k;
    } else if (b == kMarker) {
      plain = a - k;
    } else {
      // Undoes the 77 and the marker: 7F 65 with key 81 gives 127 + 101 - 81 - 50 = 97, 'a'.
      plain = a + b - k - 50;
    }
    // Brings negative results back to bytes above 127: -80 becomes B0.
    out += static_cast<char>(static_cast<std::uint8_t>(plain & 0xFF));
  }
  text = std::move(out);
  return 1;
}

}  // namespace bootline
