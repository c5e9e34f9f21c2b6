// Pictures of the launcher's skin for a person to look at: paints a sample
// skin (the real one ships as .bmp files beside the program), writes it into
// the skin folder of a sandboxed application folder, loads it onto a login
// window as the launcher does, and saves PNG snapshots of the window, of the
// Caps Lock balloon over it, of a balloon with a close box and bevel, and of
// the download progress window in the middle of a download.
//
//   quillon-skin-snapshots [output folder]     (default: ./skin-snapshots)
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <atomic>
#include <map>
#include <string>

#include "app/comms_settings.h"
#include "app/login_dlg.h"
#include "app/progress_dlg.h"
#include "app/scramble.h"
#include "app/skin/balloon_help.h"
#include "app/skin/skin_loader.h"
#include "winport/gfx/bmp_file.h"
#include "winport/gfx/sysparams.h"
#include "winport/os/file.h"
#include "winport/os/file_system.h"
#include "winport/gfx/icon.h"
#include "winport/os/ini.h"
#include "winport/base/text.h"

namespace {

namespace fs = std::filesystem;
using winport::Bitmap;
using winport::COLORREF;
using winport::DeviceContext;
using winport::RECT;
using winport::RGB;

constexpr const char* kAppFolder = "C:\\Quillon";
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kNavy = RGB(18, 42, 92);

struct ButtonCaption {
  int id;
  const char8_t* caption;
};
// The captions of the login window's push buttons.
constexpr ButtonCaption kCaptions[] = {
    {1, u8"로그인"}, {157, u8"설정"}, {2, u8"종료"}, {163, u8"인증센터"}, {161, u8"회원가입"}, {162, u8"ID/PW"},
};

bool WriteSkinFile(const std::string& name, const Bitmap& picture) {
  const winport::FileStatus status =
      winport::WriteFileAtomically(bootline::SkinFolder(kAppFolder) + name, winport::EncodeBmp(picture),
                                   winport::FileMode::kShared);
  if (!status.ok()) std::fprintf(stderr, "skin file %s: %s\n", name.c_str(), status.ToString().c_str());
  return status.ok();
}

void Label(DeviceContext& dc, const char8_t* text, RECT rect, COLORREF colour, winport::UINT format, int height = 12,
           int weight = winport::FW_NORMAL) {
  dc.SetBkMode(winport::TRANSPARENT);
  dc.SetTextColor(colour);
  dc.SelectFont({"NanumGothic", -height, weight});
  dc.DrawText(winport::cp949(text), rect, format);
}

// What both windows' backgrounds share, painted on a 640x520 picture: the
// title band with `subtitle`, the form's box, the text box beside it and the
// banner strip along the bottom.  Leaves the boxes' pen selected.
void PaintWindowFrame(DeviceContext& dc, const char8_t* subtitle, RECT form_box) {
  for (int y = 0; y < 100; ++y) {
    dc.FillRect({0, y, 640, y + 1}, RGB(18, static_cast<winport::BYTE>(42 + y), static_cast<winport::BYTE>(92 + y)));
  }
  Label(dc, u8"Quillon", {24, 24, 400, 60}, RGB(255, 255, 255), winport::DT_SINGLELINE, 30, winport::FW_BOLD);
  Label(dc, subtitle, {26, 62, 400, 84}, RGB(210, 225, 245), winport::DT_SINGLELINE, 14);
  dc.SelectPen({RGB(170, 185, 210), 1});
  dc.SelectBrush({RGB(255, 255, 255), false});
  dc.RoundRect(form_box, 16, 16);
  dc.RoundRect({20, 120, 360, 440}, 16, 16);
  dc.FillRect({0, 455, 640, 520}, RGB(210, 220, 234));
}

Bitmap LoginBackground() {
  Bitmap picture(640, 520, RGB(232, 238, 246));
  DeviceContext dc(picture);
  PaintWindowFrame(dc, u8"트레이딩 터미널 로그인", {380, 110, 616, 350});
  Label(dc, u8"오늘의 시장", {36, 134, 340, 156}, kNavy, winport::DT_SINGLELINE, 14, winport::FW_BOLD);
  Label(dc, u8"접속 서버를 고른 뒤 아이디와 비밀번호를 입력하십시오. 인증서 암호는 주문할 때 필요합니다.",
        {36, 166, 340, 260}, RGB(60, 60, 60), winport::DT_WORDBREAK);
  const std::pair<const char8_t*, int> fields[] = {{u8"아이디", 123}, {u8"비밀번호", 150}, {u8"인증서", 177}};
  for (const auto& [label, top] : fields) {
    Label(dc, label, {395, top, 470, top + 18}, kNavy, winport::DT_SINGLELINE | winport::DT_VCENTER);
    dc.SelectBrush({RGB(250, 250, 250), false});
    dc.Rectangle({475, top, 596, top + 18});
  }
  Label(dc, u8"아이디 저장", {480, 246, 576, 262}, RGB(60, 60, 60), winport::DT_SINGLELINE | winport::DT_RIGHT);
  Label(dc, u8"조회 전용", {396, 268, 456, 284}, RGB(60, 60, 60), winport::DT_SINGLELINE | winport::DT_RIGHT);
  Label(dc, u8"주문 인증", {500, 268, 576, 284}, RGB(60, 60, 60), winport::DT_SINGLELINE | winport::DT_RIGHT);
  return picture;
}

// A button state: a rounded face on the key colour, so the corners show the
// face colour of the window beneath.
Bitmap ButtonArt(int width, int height, COLORREF face, COLORREF edge) {
  Bitmap picture(width, height, kKey);
  DeviceContext dc(picture);
  dc.SelectPen({edge, 1});
  dc.SelectBrush({face, false});
  dc.RoundRect({0, 0, width, height}, 8, 8);
  return picture;
}

// A toggle's box, ticked when on.
Bitmap CheckArt(bool on) {
  Bitmap picture(13, 13, RGB(255, 255, 255));
  DeviceContext dc(picture);
  dc.FrameRect({0, 0, 13, 13}, RGB(90, 120, 170));
  if (on) {
    dc.SelectPen({kNavy, 2});
    dc.Line({3, 6}, {6, 9});
    dc.Line({6, 9}, {10, 3});
  }
  return picture;
}

Bitmap BannerArt(int number, int width, int height) {
  const COLORREF colours[] = {RGB(0, 120, 160), RGB(200, 90, 30), RGB(70, 140, 60), RGB(120, 70, 150)};
  Bitmap picture(width, height, colours[(number - 1) % 4]);
  DeviceContext dc(picture);
  const std::u8string text = u8"배너 " + std::u8string(1, static_cast<char8_t>(u8'0' + number));
  Label(dc, text.c_str(), {0, 0, width, height}, RGB(255, 255, 255),
        winport::DT_SINGLELINE | winport::DT_CENTER | winport::DT_VCENTER, 14, winport::FW_BOLD);
  return picture;
}

Bitmap ProgressBackground() {
  Bitmap picture(640, 520, RGB(232, 238, 246));
  DeviceContext dc(picture);
  PaintWindowFrame(dc, u8"새 버전을 받고 있습니다", {380, 104, 616, 356});
  Label(dc, u8"받는 동안 프로그램을 닫지 마십시오.", {36, 134, 340, 200}, kNavy, winport::DT_WORDBREAK, 14,
        winport::FW_BOLD);
  const std::pair<const char8_t*, int> rows[] = {{u8"받은 파일", 119}, {u8"전체 파일", 146}, {u8"파일 크기", 173},
                                                 {u8"전체 진행", 197}, {u8"파일 진행", 224}};
  for (const auto& [label, top] : rows) {
    Label(dc, label, {395, top, 470, top + 18}, kNavy, winport::DT_SINGLELINE | winport::DT_VCENTER);
  }
  return picture;
}

// The four states of a push button's skin, "<prefix>_u.bmp" to "_x.bmp".
bool WriteButtonSkin(const std::string& prefix, int width, int height) {
  bool ok = WriteSkinFile(prefix + "_u.bmp", ButtonArt(width, height, RGB(225, 234, 248), RGB(90, 120, 170)));
  ok &= WriteSkinFile(prefix + "_f.bmp", ButtonArt(width, height, RGB(240, 246, 255), RGB(30, 80, 170)));
  ok &= WriteSkinFile(prefix + "_d.bmp", ButtonArt(width, height, RGB(180, 200, 230), RGB(30, 60, 120)));
  ok &= WriteSkinFile(prefix + "_x.bmp", ButtonArt(width, height, RGB(220, 220, 220), RGB(160, 160, 160)));
  return ok;
}

bool WriteSampleSkin() {
  bool ok = WriteSkinFile("login_bg.bmp", LoginBackground());
  const std::map<std::string, std::pair<int, int>> sets = {
      {"btn_login", {75, 25}}, {"btn_config", {60, 25}}, {"btn_close", {60, 25}},
      {"btn_sign", {65, 25}},  {"btn_join", {65, 25}},   {"btn_idpw", {65, 25}},
  };
  for (const auto& [prefix, size] : sets) {
    ok &= WriteButtonSkin(prefix, size.first, size.second);
  }
  for (int n = 1; n <= 3; ++n) ok &= WriteSkinFile("btn_banner" + std::to_string(n) + ".bmp", BannerArt(n, 178, 43));
  ok &= WriteSkinFile("btn_banner4.bmp", BannerArt(4, 63, 32));
  ok &= WriteSkinFile(bootline::kCheckOffFile, CheckArt(false));
  ok &= WriteSkinFile(bootline::kCheckOnFile, CheckArt(true));
  ok &= WriteSkinFile("version_bg.bmp", ProgressBackground());
  ok &= WriteButtonSkin("btn_verclose", 60, 25);
  return ok;
}

bool SavePng(const fs::path& file, const Bitmap& picture) {
  const winport::FileStatus status =
      winport::GetFileSystem().WriteFileAtomically(file, picture.EncodePng(), winport::FileMode::kShared);
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.ToString().c_str());
    return false;
  }
  std::printf("skin snapshot: %s (%d x %d)\n", file.c_str(), picture.width(), picture.height());
  return true;
}

// Puts the balloon's pixels over a picture of the screen whose top-left is `origin`.
void Overlay(Bitmap& screen, winport::POINT origin, bootline::CBalloonHelp& balloon) {
  const RECT at = winport::GetWindowRect(balloon.hwnd());
  const Bitmap picture = balloon.Snapshot(kKey);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (balloon.region().Contains(x, y)) {
        screen.SetPixel(at.left + x - origin.x, at.top + y - origin.y, picture.GetPixel(x, y));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path("skin-snapshots");
  if (const winport::FileStatus made = winport::GetFileSystem().CreateFolders(out); !made.ok()) {
    std::fprintf(stderr, "%s\n", made.ToString().c_str());
    return 1;
  }
  if (!WriteSampleSkin()) return 1;

  // The login window as the launcher opens it, with a saved id and a typed password.
  const std::string comms = bootline::CommsIniPath(kAppFolder);
  std::string saved_id = "demo";
  bootline::ScrambleText(saved_id);
  winport::WritePrivateProfileString("STARTER", "IDSAVE", "1", comms.c_str());
  winport::WritePrivateProfileString("STARTER", "USER_ID", saved_id.c_str(), comms.c_str());
  bootline::CLoginDlg login(kAppFolder);
  if (!login.CreateModeless() || login.form() == nullptr) return 1;
  login.form()->Type(bootline::IDC_PASSWORD, "secret1");
  for (const ButtonCaption& button : kCaptions) {
    const winport::HWND control = winport::GetDlgItem(login.hwnd(), button.id);
    winport::SetWindowText(control, winport::cp949(button.caption));
    if (auto* skinned = dynamic_cast<bootline::CSkinButton*>(winport::FromHandle(control))) {
      skinned->set_text_colour(kNavy);
    }
  }
  winport::EnableWindow(winport::GetDlgItem(login.hwnd(), 157), winport::FALSE);  // one disabled button, to see its state
  Bitmap window = login.Snapshot();
  bool ok = SavePng(out / "login_skin.png", window);

  // The Caps Lock warning, pinned below the password edit after four typed characters.
  const RECT at = winport::GetWindowRect(login.hwnd());
  bootline::CBalloonHelp caps_lock;
  const int icon_size = std::max(winport::GetSystemMetrics(winport::SM_CXSMICON), winport::GetSystemMetrics(winport::SM_CXSIZE));
  caps_lock.UseIconResized(winport::LoadSystemIcon(winport::IDI_EXCLAMATION, 32, 32), icon_size, icon_size);
  caps_lock.OpenBalloon(winport::cp949(u8"<Caps Lock>이 켜져 있습니다."),
                        winport::cp949(u8"<Caps Lock>이 켜져 있으면 암호를 올바르게 입력하지 \n"
                                       u8"못할 수 있습니다.\n\n"
                                       u8"암호를 입력하기 전에 <Caps Lock>을 꺼야 합니다.\n"),
                        {at.left + 475 + 7 * 4, at.top + 150 + 18}, bootline::BTO_DISMISS_KEY, 0, "", 0);
  ok &= SavePng(out / "balloon.png", caps_lock.Snapshot(RGB(240, 240, 240)));
  Overlay(window, {at.left, at.top}, caps_lock);
  ok &= SavePng(out / "login_with_balloon.png", window);

  bootline::CBalloonHelp boxed;
  boxed.OpenBalloon("Quillon", winport::cp949(u8"새 버전을 받았습니다. 눌러서 변경 내용을 보십시오."), {1200, 900},
                    bootline::BTO_CLOSE_BOX | bootline::BTO_BEVEL, 0, "https://example.invalid/", 0);
  ok &= SavePng(out / "balloon_close_box.png", boxed.Snapshot(RGB(240, 240, 240)));

  // The progress window part-way through a download.
  bootline::ProgressShare share;
  share.SetText(0, "12");
  share.SetText(1, "40");
  share.SetText(2, "1,024 KB");
  share.SetText(3, winport::cp949(u8"chart.dll 받는 중"));
  share.SetOverall(30);
  share.SetFile(65);
  std::atomic<bool> cancelled{false};
  bootline::CProgressDlg progress(kAppFolder, 0, 0, share, cancelled);
  if (!progress.CreateModeless()) return 1;
  ok &= SavePng(out / "progress.png", progress.Snapshot());
  return ok ? 0 : 1;
}
