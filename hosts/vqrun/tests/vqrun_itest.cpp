// The main program hosting a screen library: in this process through its
// host, and as the program VQRun.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/strategy_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "terminal_host.h"
#include "test_support.h"
#include "winport/base/bytes.h"
#include "winport/os/path.h"
#include "winport/os/process.h"
#include "winport/os/registry.h"
#include "winport/os/shared_memory.h"
#include "winport/testing/recording_window.h"

namespace vqrun {
namespace {

using namespace terminal::testing;
namespace fs = std::filesystem;

// The library is looked for beside the running test program, so the current directory does not
// matter.
std::string TestScreenPath() {
  return (fs::path(winport::GetModuleFileName()).parent_path() / "libvqrun_test_screen.so").string();
}

class VQRunTest : public SandboxTest {
 protected:
  // The user data store is process-wide and would outlive the test object, so it is destroyed
  // here, before the base class does its own teardown.
  void TearDown() override {
    winport::StopSharingWindows();
    terminal::CUserDataMng::DestroyInstance();
    SandboxTest::TearDown();
  }
};

TEST_F(VQRunTest, TheHostAndItsScreenShareOneStore) {
  TerminalHost host;
  ASSERT_TRUE(host.Open(TestScreenPath()));
  // The screen stored the strategy through its own link to the libraries;
  // this side sees it in the same process-wide list.
  EXPECT_EQ(terminal::CStrategyList::Instance().FindStrategy("shared-check"), 1);
  // The test screen sends UM_OPEN_SCREEN from inside CreateScreen, so the number is recorded
  // before Run starts. Its WM_CLOSE is only posted and waits in the queue until Run handles it.
  EXPECT_EQ(host.opened_screens(), std::vector<std::string>{"0520"});
  EXPECT_EQ(host.Run(), 0);
  EXPECT_FALSE(IsWindow(host.hwnd()));
}

TEST_F(VQRunTest, ALibraryThatIsNoScreenIsRefused) {
  TerminalHost host;
  EXPECT_FALSE(host.Open("/no/such/library.so"));
  TerminalHost other;
  // Unlike the first path, this one names a library beside the test program, to get past loading
  // and fail for lack of the screen exports.
  EXPECT_FALSE(other.Open((fs::path(winport::GetModuleFileName()).parent_path() / "libterminal.so").string()));
}

TEST_F(VQRunTest, TheProgramRunsAScreenRegistersControlsAndTakesTheLoginRecord) {
  auto record = winport::SharedMemory::Create("VQShareMemMap", 65);
  ASSERT_TRUE(record.has_value());
  auto* bytes = static_cast<char*>(record->data());
  // Offsets within the 65-byte record: the type at 1, the user id from 3, the password from 15 and
  // the login window's handle in four bytes from 53. The eight-byte id fills 3 to 10, so it ends
  // well before the password.
  bytes[1] = 1;                        // staff
  std::memcpy(bytes + 3, "trader01", 8);
  std::memcpy(bytes + 15, "loginpw!", 8);
  // This program stands for the launcher: the record names its login window.
  ASSERT_TRUE(winport::ShareWindowsInSandbox());
  winport::testing::RecordingWindow login;
  ASSERT_TRUE(login.CreateTopLevel("Bootline", "Quillon Login"));
  winport::little_endian::Store32(winport::MutableByteView(record->data(), record->size()), 53, login.hwnd());

  winport::ProcessOptions program;
  program.command_line = "VQRun.exe /R --screen \"" + TestScreenPath() + "\"";
  const auto pid = winport::StartProcess(program);
  ASSERT_TRUE(pid.has_value());
  // The limit of 60 seconds turns a program that never closes its frame into a failed test instead
  // of an endless wait.
  const auto exit_code = winport::WaitForProcess(*pid, 60000);
  ASSERT_TRUE(exit_code.has_value());
  EXPECT_EQ(*exit_code, 0);
  // The program's message was posted from another process, so it must be taken from this thread's
  // queue before the window can have counted it.
  winport::PumpPending();
  EXPECT_EQ(login.Count(winport::RegisterWindowMessage("BOOTLINE_CLOSE_VQRUNFRM")), 1u) << "the launcher is told";

  const std::string text = ReadHostFile("C/Program Files/VelcorCommon/System/VQRun.log");
  EXPECT_NE(text.find("UM_OPEN_SCREEN 0520"), std::string::npos) << text;

  for (const char* control : {"SPR32X60.ocx", "TSOrder.ocx"}) {
    EXPECT_EQ(winport::RegReadText(winport::HKEY_LOCAL_MACHINE, "Software\\VelcorTerminal\\RegisteredControls", control),
              std::string("C:\\Program Files\\VelcorCommon\\") + control);
  }
  const std::string tags = ReadHostFile("C/Program Files/VelcorCommon/System/VQLink.ini");
  EXPECT_NE(tags.find("USER_ID=trader01"), std::string::npos) << tags;
  EXPECT_NE(tags.find("USER_TYPE=1"), std::string::npos);
  // The two passwords arrive by different ways, "loginpw!" in the shared record and "screenpw" in
  // the order that the test screen stores, so each is searched for separately.
  EXPECT_TRUE(FilesContaining("loginpw!").empty()) << "the login password is not kept";
  EXPECT_TRUE(FilesContaining("screenpw").empty()) << "the order's password is not stored";

  // What the screen stored in that process is there for the next one.
  terminal::SetRunTimePath("C:\\Program Files\\VelcorCommon");
  // The screen ran in another process, so this process must name the same securities, user and
  // store as the screen did, and whatever it then finds has come through the saved data.
  terminal::CConfigData::Instance().SetSecurities("Velcor");
  terminal::CConfigData::Instance().SetUserId("user1");
  ASSERT_EQ(terminal::CUserDataMng::Instance().Init("TSAutoOrder_QZ"), 1);
  ASSERT_EQ(terminal::CUserDataMng::Instance().LoadStrategyList("Velcor", "user1"), 1);
  EXPECT_EQ(terminal::CStrategyList::Instance().FindStrategy("shared-check"), 1);
  terminal::COrderLogList log;
  // The bounds span one whole day: the stored order's time 20260105090000 lies between them, and
  // 999999 sorts after the last clock time, 235959.
  ASSERT_EQ(terminal::CUserDataMng::Instance().GetOrderLog(log, "20260105000000", "20260105999999", "Velcor", "user1",
                                                           "", "", ""),
            1);
  EXPECT_EQ(log[0].m_strOrderNo, "4321");
}

// A user id ends up as a line of VQLink.ini, so one with a line break could add a tag:
// "a\nMEDIA=9" would set MEDIA to 9. The test therefore also expects MEDIA to stay empty.
TEST_F(VQRunTest, ALoginRecordIsTakenOnlyWithAUserIdOfText) {
  struct Case {
    const char* name;
    std::string user_id;
    bool taken;
  };
  const Case cases[] = {
      {"plain id", "trader01", true},
      {"no id", "", false},
      {"line break sets a tag of its own", "a\nMEDIA=9", false},
      {"carriage return", "trader\r01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tags from the case before would still be read otherwise: "trader01" from the first case
    // would show up in the second, which expects no user id.
    fs::remove(winport::MapPath(terminal::GetRunTimePath() + "\\System\\VQLink.ini"));
    auto record = winport::SharedMemory::Create("VQShareMemMap", 65);
    ASSERT_TRUE(record.has_value());
    auto* bytes = static_cast<char*>(record->data());
    bytes[1] = 2;
    // The longest ids here have nine bytes and fill 3 to 11, still short of the password at 15.
    std::memcpy(bytes + 3, c.user_id.data(), c.user_id.size());
    EXPECT_EQ(TakeOverLoginRecord(), c.taken);
    EXPECT_EQ(terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "USER_ID"), c.taken ? c.user_id : "");
    // A refused record leaves no tag at all, so the type is missing too, although the type byte
    // itself was valid.
    EXPECT_EQ(terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "USER_TYPE"), c.taken ? "2" : "");
    EXPECT_EQ(terminal::VQLink_GetLinkTagData(terminal::kSharedMainKey, "MEDIA"), "");
  }
}

}  // namespace
}  // namespace vqrun
