// Comms.ini, the launcher's settings file ("\System\Comms.ini" under the
// application folder): the start-up read of the login window, the save at
// login, and the folders the launcher works in.
//
// Every key keeps its default when absent (see CommsSettings).  The saved
// user id is stored scrambled with the key of [STARTER] SCRAMBLE_KEY; the
// visitor credential is [STARTER] VISITOR, five lower-case letters, "vimbo"
// unless set.  Reads and writes go through winport's profile functions.
// Used on the login window's thread.
#ifndef BOOTLINE_APP_COMMS_SETTINGS_H_
#define BOOTLINE_APP_COMMS_SETTINGS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bootline {

inline constexpr std::string_view kDefaultVisitor = "vimbo";

// Server list types ([STARTER] SERVERTYPE).
inline constexpr int kServerHeadOffice = 0;
inline constexpr int kServerIndividual = 1;
inline constexpr int kServerInternet = 2;
inline constexpr int kServerNoStaffList = 3;
// [PORTINFO] PORT for the default port entry.
inline constexpr const char* kDefaultPortText = "15311";

std::string CommsIniPath(std::string_view app_folder);
std::string HtmlIniPath(std::string_view app_folder);
// "\system\<name>" under the application folder (ip.dat, ip_Staff.dat, ...).
std::string SystemFilePath(std::string_view app_folder, std::string_view name);

// The settings the login window keeps, as read at start-up.
struct CommsSettings {
  int verlog = 0;
  int idsave = 0;
  std::string user_id;  // in clear; empty when none is saved
  int only_inquiry = 0;
  int user_type = 1;  // 0 customer, 1 staff
  int use_order_cert = 1;
  int server_type = kServerIndividual;
  int sync_server_time = 0;
  int ip_share = 0;
  int port_index = -1;
  int select_port = 0;
  int imitation = 0;
  int retry_count = 3;
  int download = 1;
  int screen_download = 1;
  int module_download = 1;
  int dat_download = 1;
  int data_no_send = 1;
  int readsize_dsp = 0;
  int encryption = 0;
  std::string visitor{kDefaultVisitor};
};

// The start-up read.  Nothing when Comms.ini does not exist.  USE_ORDERCERT
// is read only for customers; SERVERTYPE is kServerNoStaffList without
// ip_Staff.dat; a negative PORT_INDEX takes [CONNECT] FIREWALL as the port
// index (SELECT_PORT on when it is nonzero); [CONNECT] IMITATION is first
// written "0" when ip.dat has no mock-trading address.
std::optional<CommsSettings> ReadCommsSettings(std::string_view app_folder);

// What the login writes back.
struct LoginSave {
  bool record_scrambling = false;
  bool idsave = false;
  bool visitor = false;
  bool only_inquiry = false;
  int user_type = 1;
  std::string user_id;  // in clear
};
// Writes CRYPTION, IDSAVE, USER_ID (scrambled, trailing blanks trimmed;
// empty when not saved or for the visitor), ONLYINQUIRY and USERTYPE.
void SaveLoginSettings(std::string_view app_folder, const LoginSave& save);

// What both settings dialogs write on OK.
struct ConnectionChoice {
  int sync_server_time = 0;
  int ip_share = 0;
  int port_index = 0;  // entry of the port list
  int select_port = 0;
  int imitation = 0;
  int pc_firewall = 0;
};
// Writes SYNC_SERVERTIME, IP_SHARE, PORT_INDEX, SELECT_PORT, IMITATION and
// PC_FIREWALL, each number in decimal, and [PORTINFO] PORT: the text of the
// chosen entry of `ports`, or kDefaultPortText for entry 0, which also turns
// select port off (in `choice` too).
void WriteConnectionChoice(std::string_view app_folder, ConnectionChoice& choice,
                           const std::vector<std::string>& ports);

// Creates the launcher's folders under the application folder; failures are
// ignored.
void CreateFolderTree(std::string_view app_folder);

// The shared and program folders from the Program Files folder (empty when
// the system gives none).
struct ProgramFolders {
  std::string common;        // "...\VelcorCommon"
  std::string program_root;  // "...\Program" on the Program Files drive
};
ProgramFolders ProgramFoldersFrom(std::string_view program_files);

}  // namespace bootline

#endif  // BOOTLINE_APP_COMMS_SETTINGS_H_
