#include "app/keyboard_protection.h"

#include "winport/base/text.h"

namespace bootline {

namespace {

using AutoStart = int (*)(int, int, int);
using SetImageDir = int (*)(const char*);
using ExOption = int (*)(int, int, int, int);
using AutoStartClean = int (*)();

template <typename Function>
Function Bind(winport::HMODULE module, const char* name) {
  return reinterpret_cast<Function>(winport::GetProcAddress(module, name));
}

}  // namespace

int KeyboardProtection::Start(std::string_view app_folder) {
  if (module_ == nullptr) module_ = winport::LoadLibrary(library_.c_str());
  if (module_ == nullptr) return 0;
  const auto auto_start = Bind<AutoStart>(module_, "kdfAutoStart");
  for (const char* needed : {"kdfGetVersion", "kdfProtectModeOn", "kdfProtectModeCheck"}) {
    if (winport::GetProcAddress(module_, needed) == nullptr) return 0;
  }
  if (auto_start == nullptr) return 0;
  if (const auto set_image_dir = Bind<SetImageDir>(module_, "kdfSetImageDir")) {
    set_image_dir((std::string(app_folder) + "\\Image\\main\\").c_str());
  }
  if (auto_start(0, 0, kKeyboardStartOptions) == 0) return 0;
  if (const auto ex_option = Bind<ExOption>(module_, "kdfExOption")) {
    ex_option(31, 0, 0, 0);
    ex_option(21, 0, 0, 0);
  }
  return 1;
}

void KeyboardProtection::Stop() {
  if (module_ == nullptr) return;
  if (const auto clean = Bind<AutoStartClean>(module_, "kdfAutoStartClean")) clean();
  winport::FreeLibrary(module_);
  module_ = nullptr;
}

std::string KeyboardProtectionWarning() {
  return winport::cp949(
      u8"키보드 보안 프로그램이 정상적으로 설치되지 않았습니다.\r\n"
      u8"프로그램 사용시 고객님의 중요정보가 노출될 가능성이 있습니다.\r\n\r\n"
      u8"키보드 보안 프로그램이 적용되지 않은 상태로 사용하시려면 '확인'버튼을,\r\n"
      u8"키보드 보안 프로그램을 수동 설치 후 재시작하시려면 '취소'버튼을 누르시기 바랍니다.\r\n\r\n"
      u8"문의사항은 고객지원센터(1588-0000)로 연락해 주시기 바랍니다.");
}

std::string KeyboardProtectionCaption() { return winport::cp949(u8"키보드보안 경고"); }

}  // namespace bootline
