/*
 * Reads and writes the launcher's settings under the application folder, and makes the folders it
 * works in. ReadCommsSettings may first correct one key, then takes a single snapshot and fills
 * the settings from it, with some keys deciding whether or how others are read. SaveLoginSettings
 * and WriteConnectionChoice write back separate groups of keys one at a time through Write. The
 * user id is scrambled on saving and unscrambled on reading, so both sides must use the same key.
 */
#include "app/comms_settings.h"

#include <array>
#include <cstdlib>

#include "app/scramble.h"
#include "app/server_list.h"
#include "winport/os/file.h"
#include "winport/os/ini.h"

namespace bootline {

namespace {

// Joins by plain concatenation: `relative` brings its own leading backslash, so `app_folder` must
// not end in one.
std::string Under(std::string_view app_folder, std::string_view relative) {
  return std::string(app_folder) + std::string(relative);
}

// USERTYPE and SERVERTYPE are texts read into a 20-byte buffer and taken as
// a decimal number.
int TextNumber(const winport::ProfileSnapshot& ini, std::string_view section, std::string_view key,
               std::string_view def) {
  // atoi gives 0 for text that does not start with a number, so USERTYPE "abc" reads as 0, a
  // customer, whereas an absent key takes the default "1", staff.
  return std::atoi(ini.Text(section, key, def, 20).c_str());
}

bool IsVisitorText(std::string_view text) {
  // The default's length sets the required length, so changing kDefaultVisitor to a word of
  // another length also changes which saved visitor texts are accepted.
  if (text.size() != kDefaultVisitor.size()) return false;
  for (char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

void Write(const std::string& ini, const char* section, const char* key, const std::string& value) {
  winport::WritePrivateProfileString(section, key, value.c_str(), ini.c_str());
}

}  // namespace

std::string CommsIniPath(std::string_view app_folder) { return Under(app_folder, "\\System\\Comms.ini"); }
std::string HtmlIniPath(std::string_view app_folder) { return Under(app_folder, "\\system\\html.ini"); }
std::string SystemFilePath(std::string_view app_folder, std::string_view name) {
  return Under(app_folder, "\\system\\") + std::string(name);
}

std::optional<CommsSettings> ReadCommsSettings(std::string_view app_folder) {
  const std::string path = CommsIniPath(app_folder);
  if (!winport::IsFile(path)) return std::nullopt;
  const std::string ip_dat = SystemFilePath(app_folder, "ip.dat");
  if (ServerList(ip_dat).MockServer("").ip.empty()) {
    winport::WritePrivateProfileString("CONNECT", "IMITATION", "0", path.c_str());
  }
  // Taken after the IMITATION write above, so that the read further down sees the "0" just written
  // and not the earlier value.
  const winport::ProfileSnapshot ini(path);
  CommsSettings s;
  s.verlog = ini.Int("STARTER", "VERLOG", 0);
  s.retry_count = ini.Int("COMM", "RETRYCOUNT", 3);
  s.download = ini.Int("VERSION", "DOWNLOAD", 1);
  s.screen_download = ini.Int("VERSION", "SCREEN_DOWNLOAD", 1);
  s.module_download = ini.Int("VERSION", "MODULE_DOWNLOAD", 1);
  s.dat_download = ini.Int("VERSION", "Dat_DOWNLOAD", 1);
  s.idsave = ini.Int("STARTER", "IDSAVE", 0);
  s.user_id = ini.Text("STARTER", "USER_ID", "", 20);
  // The fallback key applies when SCRAMBLE_KEY is absent. An id scrambled under another key would
  // not come back as it was typed.
  if (!s.user_id.empty()) UnscrambleText(s.user_id, ini.Text("STARTER", "SCRAMBLE_KEY", kDefaultScrambleKey));
  s.only_inquiry = ini.Int("STARTER", "ONLYINQUIRY", 0);
  s.user_type = TextNumber(ini, "STARTER", "USERTYPE", "1");
  if (s.user_type == 0) s.use_order_cert = ini.Int("STARTER", "USE_ORDERCERT", 1);
  s.server_type = winport::IsFile(SystemFilePath(app_folder, "ip_Staff.dat"))
                      ? TextNumber(ini, "STARTER", "SERVERTYPE", "1")
                      : kServerNoStaffList;
  s.sync_server_time = ini.Int("CONNECT", "SYNC_SERVERTIME", 0);
  s.ip_share = ini.Int("CONNECT", "IP_SHARE", 0);
  s.port_index = ini.Int("CONNECT", "PORT_INDEX", -1);
  // With PORT_INDEX absent and FIREWALL 2, the port index becomes 2 and select port 1; SELECT_PORT
  // is then not read. A PORT_INDEX of 0 counts as set and takes the other branch.
  if (s.port_index < 0) {
    s.port_index = ini.Int("CONNECT", "FIREWALL", 0);
    s.select_port = s.port_index != 0 ? 1 : 0;
  } else {
    s.select_port = ini.Int("CONNECT", "SELECT_PORT", 0);
  }
  s.imitation = ini.Int("CONNECT", "IMITATION", 0);
  s.data_no_send = ini.Int("DEBUG", "DATANOSEND", 1);
  s.readsize_dsp = ini.Int("DEBUG", "READSIZE_DSP", 0);
  s.encryption = ini.Int("DEBUG", "ENCRYPTION", 0);
  const std::string visitor = ini.Text("STARTER", "VISITOR", kDefaultVisitor);
  // A text of the wrong form is ignored, which leaves the default visitor in place.
  if (IsVisitorText(visitor)) s.visitor = visitor;
  return s;
}

void SaveLoginSettings(std::string_view app_folder, const LoginSave& save) {
  const std::string ini = CommsIniPath(app_folder);
  Write(ini, "STARTER", "CRYPTION", save.record_scrambling ? "1" : "0");
  std::string saved_id;
  // The same condition governs IDSAVE below, so the flag and the id agree. When it fails, the
  // empty text still gets written and replaces an id saved earlier.
  if (save.idsave && !save.visitor) {
    saved_id = save.user_id;
    // For "kim  " the last non-blank is at 2, so erasing starts at 3. For an id of blanks only the
    // search gives npos, and npos + 1 wraps to 0, which erases everything.
    saved_id.erase(saved_id.find_last_not_of(' ') + 1);
    ScrambleText(saved_id, ScrambleKeyFromSettings(ini));
  }
  Write(ini, "STARTER", "IDSAVE", save.idsave && !save.visitor ? "1" : "0");
  Write(ini, "STARTER", "USER_ID", saved_id);
  Write(ini, "STARTER", "ONLYINQUIRY", save.only_inquiry && !save.visitor ? "1" : "0");
  Write(ini, "STARTER", "USERTYPE", std::to_string(save.user_type));
}

void WriteConnectionChoice(std::string_view app_folder, ConnectionChoice& choice,
                           const std::vector<std::string>& ports) {
  const std::string ini = CommsIniPath(app_folder);
  const auto entry = static_cast<std::size_t>(choice.port_index);
  // An index outside the list is treated like entry 0: with 3 ports, index 3 gets the default port
  // text, and so does -1, which the cast turns into a huge number. PORT_INDEX itself is still
  // written as given. This has to come before the SELECT_PORT write, which uses the changed value.
  if (choice.port_index == 0 || entry >= ports.size()) choice.select_port = 0;
  const std::string port = choice.port_index != 0 && entry < ports.size() ? ports[entry] : kDefaultPortText;
  Write(ini, "CONNECT", "SYNC_SERVERTIME", std::to_string(choice.sync_server_time));
  Write(ini, "CONNECT", "IP_SHARE", std::to_string(choice.ip_share));
  Write(ini, "CONNECT", "PORT_INDEX", std::to_string(choice.port_index));
  Write(ini, "PORTINFO", "PORT", port);
  Write(ini, "CONNECT", "SELECT_PORT", std::to_string(choice.select_port));
  Write(ini, "CONNECT", "IMITATION", std::to_string(choice.imitation));
  Write(ini, "STARTER", "PC_FIREWALL", std::to_string(choice.pc_firewall));
}

void CreateFolderTree(std::string_view app_folder) {
  // The size must match the list: a larger number would leave empty entries at the end, and each
  // of those would name the application folder itself.
  static constexpr std::array<std::string_view, 33> kFolders = {
      "\\data",           "\\help",         "\\screen",           "\\sound",          "\\system",
      "\\System\\ChartData", "\\IMAGE",     "\\IMAGE\\main",      "\\IMAGE\\Starter", "\\IMAGE\\AccountCombo",
      "\\IMAGE\\Button",  "\\IMAGE\\Calendar", "\\IMAGE\\Combo",  "\\IMAGE\\DtlEdit", "\\IMAGE\\GroupBox",
      "\\IMAGE\\JMCombo", "\\IMAGE\\Label", "\\IMAGE\\Memo",      "\\IMAGE\\PercentBar", "\\IMAGE\\Spin",
      "\\IMAGE\\SpinEx",  "\\temp",         "\\menu",             "\\User",           "\\only4u",
      "\\User\\ExcelFile", "\\Image\\main\\DlgHeader", "\\Image\\main\\DlgHeader\\blue",
      "\\Image\\main\\DlgHeader\\gray", "\\Image\\main\\DlgHeader\\olive", "\\Image\\main\\DlgHeader\\sepia",
      "\\Image\\main\\DlgHeader\\violet", "\\User\\gridfield"};
  for (std::string_view folder : kFolders) {
    const std::string path = Under(app_folder, folder);
    if (!winport::IsFolder(path)) winport::CreateFolders(path);
    // Compared by exact case, so only this entry gets the numbered folders 0 to 15; the entries
    // spelled "\\Image\\main" do not match.
    if (folder == "\\IMAGE\\main") {
      for (int i = 0; i < 16; ++i) {
        const std::string numbered = path + "\\" + std::to_string(i);
        if (!winport::IsFolder(numbered)) winport::CreateFolders(numbered);
      }
    }
  }
}

ProgramFolders ProgramFoldersFrom(std::string_view program_files) {
  if (program_files.empty()) return {"C:\\Program Files/VelcorCommon", "C:\\Program"};
  // Cuts at the last backslash: "C:\Program Files" leaves "C:" and gives "C:\Program", while
  // "D:\Apps\Programs" gives "D:\Apps\Program". Without a backslash the whole text is kept.
  const std::size_t cut = program_files.rfind('\\');
  const std::string_view drive_part = cut == std::string_view::npos ? program_files : program_files.substr(0, cut);
  return {std::string(program_files) + "\\VelcorCommon", std::string(drive_part) + "\\Program"};
}

}  // namespace bootline
