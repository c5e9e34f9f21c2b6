// The skin files of each skinned window and the routine that loads them.
//
// Every skin is a set of .bmp files in the skin folder, "/image/Starter/"
// under the application folder: a background drawn in BG_FIT mode with drag
// on and no colour key, and one bitmap set per push button (a prefix whose
// "_u", "_d", "_f" and "_x" files give the states, or a single file for every
// state).  Each window loads its skin from its OnInitDialog.
#ifndef BOOTLINE_APP_SKIN_SKIN_LOADER_H_
#define BOOTLINE_APP_SKIN_SKIN_LOADER_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/skin/skin_button.h"
#include "app/skin/skin_dialog.h"

namespace bootline {

struct SkinButtonFile {
  int control_id;
  const char* file;  // a prefix, or a whole file name when single
  bool single;
};

struct WindowSkin {
  const char* background;
  std::span<const SkinButtonFile> buttons;
};

// The skins of the login window (dialog 100), the order-certificate dialog
// (150), the connection settings (149) and the download progress (153).
extern const WindowSkin kLoginSkin;
extern const WindowSkin kOrderCertificateSkin;
extern const WindowSkin kConnectionSettingsSkin;
extern const WindowSkin kDownloadProgressSkin;
// The login window's toggles switch between these two, loaded plain.
inline constexpr const char* kCheckOnFile = "btn_check_f.bmp";
inline constexpr const char* kCheckOffFile = "btn_check_u.bmp";

// The skin folder of an application folder.
std::string SkinFolder(std::string_view app_folder);

// Loads `skin` onto the dialog: background, drag, BG_FIT, no colour key,
// then each button that `button_of` finds by control id.  A file that cannot
// be read leaves its part plain; nothing is reported.
void LoadWindowSkin(CSkinDialog& dialog, std::string_view app_folder, const WindowSkin& skin,
                    const std::function<CSkinButton*(int control_id)>& button_of);

}  // namespace bootline

#endif  // BOOTLINE_APP_SKIN_SKIN_LOADER_H_
