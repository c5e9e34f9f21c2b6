// The keyboard protection of the login window: the outside library
// kdfapi2.dll, bound by name at start-up and released when the window goes.
//
// Start loads the library, needs kdfAutoStart, kdfGetVersion,
// kdfProtectModeOn and kdfProtectModeCheck, gives it the image folder
// (kdfSetImageDir, when exported), starts it and sets its two options
// (kdfExOption, when exported).  A library that loads but fails stays loaded
// until Stop.  Lives on the login window's thread.
#ifndef BOOTLINE_APP_KEYBOARD_PROTECTION_H_
#define BOOTLINE_APP_KEYBOARD_PROTECTION_H_

#include <string>
#include <string_view>

#include "winport/os/process.h"

namespace bootline {

inline constexpr int kKeyboardStartOptions = 0x23010001;

class KeyboardProtection {
 public:
  explicit KeyboardProtection(std::string library = "kdfapi2.dll") : library_(std::move(library)) {}
  ~KeyboardProtection() { Stop(); }
  KeyboardProtection(const KeyboardProtection&) = delete;
  KeyboardProtection& operator=(const KeyboardProtection&) = delete;

  // 1 started, 0 failed.  `app_folder` gives the image folder.
  int Start(std::string_view app_folder);
  // kdfAutoStartClean when exported, then frees the library.
  void Stop();

  bool loaded() const { return module_ != nullptr; }

 private:
  std::string library_;
  winport::HMODULE module_ = nullptr;
};

// The warning box shown when the protection does not start, in CP949 (OK
// goes on without it, Cancel closes the launcher): its text and caption.
std::string KeyboardProtectionWarning();
std::string KeyboardProtectionCaption();

}  // namespace bootline

#endif  // BOOTLINE_APP_KEYBOARD_PROTECTION_H_
