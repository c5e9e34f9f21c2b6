// The launcher's reversible text scramble, used for the saved user id and for
// credentials in the login record.
//
// Each byte is added to a key character (both taken as signed 8-bit numbers)
// and written as two bytes; the key has six characters and starts over with
// every call.  The key is a setting, [STARTER] SCRAMBLE_KEY of Comms.ini,
// with the built-in value as its default; a value that is not six bytes long
// is ignored.  Pure functions (apart from reading the setting); any thread.
#ifndef BOOTLINE_APP_SCRAMBLE_H_
#define BOOTLINE_APP_SCRAMBLE_H_

#include <string>
#include <string_view>

namespace bootline {

inline constexpr std::string_view kDefaultScrambleKey = "Qv7#kM";
inline constexpr std::size_t kScrambleKeySize = 6;

// The key from the settings file `comms_ini` (a Windows path).
std::string ScrambleKeyFromSettings(const std::string& comms_ini);

// Replaces `text` by its scrambled form, twice as long.  Returns 1.
int ScrambleText(std::string& text, std::string_view key = kDefaultScrambleKey);
// Replaces `text` by its plain form; an odd last byte is dropped.  Returns 1.
int UnscrambleText(std::string& text, std::string_view key = kDefaultScrambleKey);

}  // namespace bootline

#endif  // BOOTLINE_APP_SCRAMBLE_H_
