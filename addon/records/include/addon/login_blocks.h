// The login blocks the add-on's host owns and its login form fills: the
// 392-byte tagMAIN_CONFIG (addon/master_code.h), the 44-byte tagLOGIN_FLAGS
// and the 68-byte tagCONNECT_INFO, all little-endian, with the offsets the
// form writes.  The host hands them, its settings file and its command line
// to the form through LoginHostData, the main frame's data object.
#ifndef ADDON_LOGIN_BLOCKS_H_
#define ADDON_LOGIN_BLOCKS_H_

#include <array>
#include <string>
#include <vector>

#include "addon/master_code.h"
#include "winport/base/bytes.h"

namespace addon {

struct tagLOGIN_FLAGS {
  std::array<unsigned char, 44> bytes{};
};

struct tagCONNECT_INFO {
  std::array<unsigned char, 68> bytes{};
};

// What the main frame offers its login form.
struct LoginHostData {
  tagMAIN_CONFIG* main_config = nullptr;
  tagLOGIN_FLAGS* login_flags = nullptr;
  tagCONNECT_INFO* connect_info = nullptr;
  // The host's settings file, a Windows path (the program's path with ".INI").
  std::string ini_file;
  // The host's command line after the program: user ID, server, UDP server.
  std::vector<std::string> arguments;
};

namespace main_config {
inline constexpr std::int32_t kLayoutMark = 20040219;
inline constexpr winport::Field kMark{0, 4};
inline constexpr winport::Field kReply1164{4, 4};
inline constexpr winport::Field kReply1168{8, 4};
inline constexpr winport::Field kUserId{16, 32};
inline constexpr winport::Field kPassword{48, 32};
inline constexpr winport::Field kText1096{80, 32};
inline constexpr winport::Field kText1128{112, 32};
inline constexpr winport::Field kServers{144, 180};
inline constexpr winport::Field kPatchText{324, 16};
inline constexpr winport::Field kPatchNumber{340, 4};
inline constexpr winport::Field kConnectType{344, 4};
inline constexpr winport::Field kReply1188{348, 4};
inline constexpr winport::Field kReply1196{352, 4};
inline constexpr winport::Field kReply1192{356, 4};
inline constexpr winport::Field kMarkerServer{360, 4};
inline constexpr winport::Field kZero364{364, 4};
}  // namespace main_config

namespace connect_info {
inline constexpr winport::Field kSetting{0, 4};
inline constexpr winport::Field kServer{20, 16};
inline constexpr winport::Field kPort{36, 4};
inline constexpr winport::Field kMock{40, 1};
inline constexpr winport::Field kUdpServer{41, 19};
inline constexpr winport::Field kUdpPort{60, 4};
inline constexpr winport::Field kBranch{64, 1};
}  // namespace connect_info

}  // namespace addon

#endif  // ADDON_LOGIN_BLOCKS_H_
