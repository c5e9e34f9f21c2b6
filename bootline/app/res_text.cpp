/*
 * Looks up a resource id's Korean text, converts it from UTF-8 to CP949 and leaves it in a
 * per-thread buffer whose address goes to the caller.
 */
#include "app/res_text.h"

#include <array>
#include <cstdio>
#include <string>

#include "winport/base/text.h"

namespace bootline {

namespace {

std::u8string_view Utf8Text(winport::UINT id) {
  switch (id) {
    case IDS_SOCKET_INIT_FAILED: return u8"Windows 소켓 초기화에 실패하였습니다.";
    case IDS_CONNECT_FAILED: return u8"서버 연결 실패.  잠시후 실행해 주십시오.";
    case IDS_ENTER_USER_ID: return u8"고객아이디를 입력해 주십시오.";
    case IDS_ENTER_PASSWORD: return u8"고객비밀번호를 입력해 주십시오.";
    case IDS_ENTER_ID_AND_PASSWORD: return u8"ID와 비밀번호를 입력해 주십시오.";
    case IDS_MAIN_START_FAILED: return u8"메인 프로그램 실행이 실패했습니다.\n잠시후 다시 실행해 주십시오.";
    case IDS_DOWNLOAD_CANCELLED: return u8"파일받기를 취소하고 종료합니다.";
    case IDS_STARTING_MAIN: return u8"메인 프로그램을 기동합니다.";
    case IDS_REGISTERING_FILES: return u8"파일을 등록하고 있습니다.";
    case IDS_CONNECTING: return u8"서버에 연결 중입니다.";
    case IDS_EXCHANGE_FAILED: return u8"서버와의 정보교환에 실패하였습니다.";
    default: return u8"";
  }
}

}  // namespace

const char* LoadResText(winport::UINT id) {
  thread_local std::array<char, 255> buffer;
  // The converted string is a temporary that dies at the end of this statement, so its bytes are
  // copied. snprintf stops at 254 bytes and adds the closing zero.
  std::snprintf(buffer.data(), buffer.size(), "%s", winport::cp949(Utf8Text(id)).c_str());
  return buffer.data();
}

}  // namespace bootline
