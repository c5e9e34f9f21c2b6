/*
 * Tables tie push buttons to bitmap files by control id, and one routine walks a table to dress a
 * dialog. Failures go unreported: the results of the button loads are dropped, and a button the
 * caller cannot supply is passed over.
 */
#include "app/skin/skin_loader.h"

namespace bootline {
namespace {

constexpr winport::COLORREF kSkinColourKey = winport::RGB(255, 0, 255);

constexpr SkinButtonFile kBanners[] = {
    {230, "btn_banner1.bmp", true}, {231, "btn_banner2.bmp", true},
    {232, "btn_banner3.bmp", true}, {233, "btn_banner4.bmp", true},
};
constexpr SkinButtonFile kLoginButtons[] = {
    {1, "btn_login", false},  {2, "btn_close", false}, {157, "btn_config", false}, {163, "btn_sign", false},
    {161, "btn_join", false}, {162, "btn_idpw", false}, kBanners[0], kBanners[1], kBanners[2], kBanners[3],
};
constexpr SkinButtonFile kOrderCertificateButtons[] = {{1, "c_btn_ok", false}};
constexpr SkinButtonFile kConnectionSettingsButtons[] = {
    {1, "btn_ok", false}, {2, "btn_cancel", false}, {244, "btn_selfcheck", false},
    kBanners[0],          kBanners[1],              kBanners[2], kBanners[3],
};
constexpr SkinButtonFile kDownloadProgressButtons[] = {
    {1, "btn_verclose", false}, kBanners[0], kBanners[1], kBanners[2], kBanners[3],
};

}  // namespace

// The skins hold spans over the tables above, not copies, so those tables need static storage.
const WindowSkin kLoginSkin{"login_bg.bmp", kLoginButtons};
const WindowSkin kOrderCertificateSkin{"c_background.bmp", kOrderCertificateButtons};
const WindowSkin kConnectionSettingsSkin{"config_bg.bmp", kConnectionSettingsButtons};
const WindowSkin kDownloadProgressSkin{"version_bg.bmp", kDownloadProgressButtons};

std::string SkinFolder(std::string_view app_folder) { return std::string(app_folder) + "/image/Starter/"; }

void LoadWindowSkin(CSkinDialog& dialog, std::string_view app_folder, const WindowSkin& skin,
                    const std::function<CSkinButton*(int control_id)>& button_of) {
  const std::string folder = SkinFolder(app_folder);
  dialog.EnableDrag(true);
  dialog.SetBackgroundFile(folder + skin.background);
  // BG_FIT resizes the window at once, and only when a background is already set, so the file is
  // loaded first.
  dialog.SetBackgroundMode(BG_FIT);
  // With the flag off, SetColorKey clears layered() but does not store the key.
  dialog.SetColorKey(kSkinColourKey, false);
  for (const SkinButtonFile& entry : skin.buttons) {
    CSkinButton* button = button_of(entry.control_id);
    if (button == nullptr) continue;
    // A single entry is a whole file name; a prefix such as "btn_ok" becomes four names, starting
    // with btn_ok_f.bmp.
    if (entry.single) {
      button->LoadSingleBitmap(folder + entry.file, 0, 0, 0, 0);
    } else {
      button->LoadStateBitmaps(folder + entry.file, 0, 0, 0, 0);
    }
  }
}

}  // namespace bootline
