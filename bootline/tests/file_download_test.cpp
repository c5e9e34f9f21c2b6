/*
 * Drives a download from the gateway's packet to the unpacked files, in a sandbox folder and
 * without a socket. The fixture registers a request for id 31/3, and Deliver packs a whole zip
 * into one last block with that id and hands it to the packet processor. The tests then read the
 * outcome from the owner's flags, counters, version log and posted boxes, and from the files on
 * disk. The id must be registered before each delivery, so tests that deliver in a loop add it
 * again. A separate table test checks how server names map to install folders.
 */
#include "install/file_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "bytes.h"
#include "gateway/packet_processor.h"
#include "gateway_wire.h"
#include "sandbox.h"
#include "test_owner.h"
#include "testing/zip_maker.h"
#include "winport/os/ini.h"
#include "winport/os/path.h"
#include "winport/shell/message_box.h"
#include "winport/testing/faulty_file_system.h"
#include "winport/testing/scoped_responder.h"

namespace bootline {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The first folder of a server name picks the root whatever its case: vqcommon and velcorcheck
// have install folders of their own, and other names go under Bin in lower case. The expected
// strings mix both kinds of slash because they are compared as text.
TEST(TargetFolderTest, NamesStayInsideTheInstallFolders) {
  testing::TestOwner owner;
  struct Case {
    const char* name;
    // nullopt means that the name is refused. Besides names with "..", a leading slash or a drive,
    // this covers the special folder names anywhere but as the whole first folder; such names do
    // not fall back to Bin.
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"vqcommon/skin/x.zip", "C:\\Program Files\\VelcorCommon/skin"},
      {"VQCommon/x.zip", "C:\\Program Files\\VelcorCommon"},
      {"velcorcheck/bin/x.zip", "C:\\Program Files\\Quillon/VelcorCheck/bin"},
      {"x.zip", "C:\\Program Files\\Quillon\\Bin"},
      {"Screen/Sub/x.zip", "C:\\Program Files\\Quillon\\Bin/screen/sub"},
      {"../../evil/x.zip", std::nullopt},
      {"screen/../../x.zip", std::nullopt},
      {"/etc/x.zip", std::nullopt},
      {"c:/windows/x.zip", std::nullopt},
      {"a/vqcommon/x.zip", std::nullopt},
      {"vqcommonx/x.zip", std::nullopt},
      {"a/velcorcheck/x.zip", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TargetFolderFor(c.name, owner.folders), c.folder);
  }
}

class FileDownloadTest : public testing::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // The arriving zip is stored in this folder as temp.zip before it is unpacked.
    fs::create_directories(AppFolder() / "Temp");
    owner_.requests.AddRequest(kId, window_.hwnd(), 500, "data/files.zip");
  }
  fs::path AppFolder() const { return root() / "C/Program Files/Quillon/Bin"; }

  // The whole file as one last block for request 31/3.
  bool Deliver(const std::string& zip) {
    // The data opens with a four-byte size field, here zero; the zip still counts as complete
    // because its block is marked as the last. The s suffix keeps the zero bytes, which a plain
    // literal would end at.
    const std::string data = "\0\0\0\0"s + zip;
    const std::string tr = gateway_sim::WriteTr(gateway_sim::WireTr{'D', kTrLastBlock, 0, 31, 3, "download", data});
    return processor_.Process(testing::ToBytes(gateway_sim::WritePacket(gateway_sim::WirePacket{'M', 'D', 0, tr})));
  }

  // The major id is the low byte and the minor id the high byte: 31 + 3 * 256 = 799.
  static constexpr std::uint16_t kId = 31 + 3 * 256;
  winport::testing::ScopedResponder responder_;
  testing::TestOwner owner_;
  testing::RecordingWindow window_{testing::kTestWindowClass};
  // Reports each send as wholly done, so the processor has nothing left over to send.
  struct NoLink : PacketProcessor::Link {
    int Send(ByteView bytes) override { return static_cast<int>(bytes.size()); }
    void ReportClosed() override {}
  } link_;
  // Declared after owner_ and link_, so it is built after them and destroyed before them.
  PacketProcessor processor_{owner_, link_};
};

TEST_F(FileDownloadTest, AZipThatCannotBeWrittenIsNotReplacedByAnOlderOne) {
  // An older zip lies where the new one cannot be written.
  const std::string older = testing::MakeZip(root() / "older.zip", {{"stale.txt", "old"}});
  // A folder that bears the temporary file's name keeps the file from being opened for writing.
  fs::create_directories(AppFolder() / "Temp/temp.zip");
  WriteHostFile("C/Program Files/Quillon/Bin/Temp/temp.zip/older.zip", older);

  // The packet itself is good, so Process accepts it; only zip_error tells of the failed write.
  EXPECT_TRUE(Deliver(testing::MakeZip(root() / "new.zip", {{"fresh.txt", "new"}})));
  EXPECT_TRUE(owner_.zip_error);
  EXPECT_FALSE(owner_.files_received);
  EXPECT_EQ(owner_.extractions, 0);
  EXPECT_FALSE(fs::exists(AppFolder() / "data"));
  // The requester still hears that its download is over, and the wait ends.
  EXPECT_EQ(window_.CopyData().size(), 1u);
  EXPECT_EQ(owner_.downloads_completed, 1);
}

TEST_F(FileDownloadTest, ADownloadThatCannotBeWrittenLeavesNothingAndSaysWhy) {
  using winport::testing::FaultyFileSystem;
  struct Case {
    const char* name;
    std::function<void(FaultyFileSystem&)> fault;
    const char* reason;
    // An open that succeeds gives up the older zip, so a write that fails later must remove the
    // file; an open that fails leaves the older zip untouched.
    bool older_kept;  // else the temporary zip is gone, part and all
  };
  const std::string temp_zip = "C:\\Program Files\\Quillon\\Bin\\Temp\\temp.zip";
  const Case cases[] = {
      {"the disk fills", [](auto& f) { f.FillDiskAfter(winport::MapPath("C:\\Program Files"), 10); },
       "No space left on device", false},
      {"the file cannot be opened", [&](auto& f) { f.MakeUnwritable(winport::MapPath(temp_zip)); },
       "Permission denied", true},
  };
  const std::string older = testing::MakeZip(root() / "older.zip", {{"stale.txt", "old"}});
  const std::string zip = testing::MakeZip(root() / "new.zip", {{"fresh.txt", std::string(5000, 'n')}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An older zip lies where the new one goes.
    WriteHostFile("C/Program Files/Quillon/Bin/Temp/temp.zip", older);
    // A finished download uses up its request, so each pass registers the id again.
    owner_.requests.AddRequest(kId, window_.hwnd(), 500, "data/files.zip");
    owner_.zip_error = false;
    owner_.version_log.clear();
    {
      const auto faults = std::make_shared<FaultyFileSystem>();
      // The faults last for the delivery only; they are gone before the checks and before the next
      // pass writes its older zip.
      const winport::testing::ScopedFileSystem installed(faults);
      c.fault(*faults);
      EXPECT_TRUE(Deliver(zip));
    }
    EXPECT_TRUE(owner_.zip_error);
    EXPECT_FALSE(owner_.files_received);
    EXPECT_EQ(owner_.extractions, 0);
    EXPECT_FALSE(fs::exists(AppFolder() / "data"));
    // Nothing half-written: the older zip as it was, or no zip at all.
    EXPECT_EQ(fs::exists(AppFolder() / "Temp/temp.zip"), c.older_kept);
    if (c.older_kept) {
      EXPECT_EQ(ReadHostFile("C/Program Files/Quillon/Bin/Temp/temp.zip"), older);
    }
    ASSERT_EQ(owner_.version_log.size(), 1u);
    EXPECT_TRUE(owner_.version_log[0].starts_with("Temp zip write error [C:\\Program Files\\Quillon\\Bin/Temp/temp.zip]"))
        << owner_.version_log[0];
    EXPECT_NE(owner_.version_log[0].find(c.reason), std::string::npos) << owner_.version_log[0];
  }
  // Each of the two failed downloads still counts as completed once.
  EXPECT_EQ(owner_.downloads_completed, 2);
}

TEST_F(FileDownloadTest, ARefusedServerNameInstallsNothing) {
  // This takes the place of the name that SetUp registered for the same id.
  owner_.requests.AddRequest(kId, window_.hwnd(), 500, "../../outside/files.zip");
  EXPECT_TRUE(Deliver(testing::MakeZip(root() / "new.zip", {{"f.txt", "x"}})));
  EXPECT_TRUE(owner_.zip_error);
  // From Quillon/Bin, two steps up lead to Program Files, so this is where the name would have
  // landed.
  EXPECT_FALSE(fs::exists(root() / "C/Program Files/outside"));
  EXPECT_FALSE(fs::exists(AppFolder() / "Temp/temp.zip"));
  EXPECT_EQ(owner_.downloads_completed, 1);
}

// A cancelled download is still taken as a good packet, and skipping the extraction is no zip
// error.
TEST_F(FileDownloadTest, CancelledDownloadsAreNotUnpacked) {
  owner_.cancelled = true;
  EXPECT_TRUE(Deliver(testing::MakeZip(root() / "new.zip", {{"f.txt", "x"}})));
  EXPECT_FALSE(fs::exists(AppFolder() / "data/f.txt"));
  EXPECT_EQ(owner_.extractions, 0);
  EXPECT_FALSE(owner_.zip_error);
}

TEST_F(FileDownloadTest, TheVersionLogFollowsTheExtraction) {
  EXPECT_TRUE(Deliver(testing::MakeZip(root() / "new.zip", {{"f.txt", "x"}})));
  EXPECT_EQ(ReadHostFile("C/Program Files/Quillon/Bin/data/f.txt"), "x");
  ASSERT_EQ(owner_.version_log.size(), 2u);
  EXPECT_EQ(owner_.version_log[0], "ZipExtract BEFORE [1]");
  // Only the start and the end of this line are compared, since the file size between them depends
  // on the zip that was made.
  EXPECT_TRUE(owner_.version_log[1].starts_with("ZipExtract AFTER [1] FileSize["));
  EXPECT_TRUE(owner_.version_log[1].ends_with("Name[C:\\Program Files\\Quillon\\Bin/data]"));
}

TEST_F(FileDownloadTest, TheBoundOnAnEntryIsASetting) {
  // 2 << 20 is 2097152 bytes, exactly two megabytes: a limit of 2 lets the entry through, so the
  // bound is inclusive, and 1 refuses it. No setting, zero and a negative number let it through as
  // well.
  const std::string two_megabytes(2 << 20, '\0');
  struct Case {
    const char* setting;  // [STARTER] UNZIP_LIMIT_MB, nullptr: none
    bool written;
  };
  const Case cases[] = {{nullptr, true}, {"1", false}, {"2", true}, {"0", true}, {"-5", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "none");
    // Without this, big.bin from an earlier pass would look as if this pass had written it.
    fs::remove_all(AppFolder() / "data");
    owner_.requests.AddRequest(kId, window_.hwnd(), 500, "data/files.zip");
    // A null value removes the key, which gives the case without a setting.
    winport::WritePrivateProfileString("STARTER", "UNZIP_LIMIT_MB", c.setting, owner_.folders.CommsIni().c_str());
    {
      // posted_boxes is shared under the owner's mutex, so it is cleared with the lock held.
      std::lock_guard lock(owner_.mutex);
      owner_.posted_boxes.clear();
    }
    EXPECT_TRUE(Deliver(testing::MakeZip(root() / "new.zip", {{"big.bin", two_megabytes}, {"f.txt", "x"}})));
    EXPECT_EQ(fs::exists(AppFolder() / "data/big.bin"), c.written);
    // An entry over the limit is left out on its own: the entry after it is still unpacked, and
    // one box is posted for the refusal.
    EXPECT_EQ(ReadHostFile("C/Program Files/Quillon/Bin/data/f.txt"), "x");
    EXPECT_EQ(owner_.PostedBoxes().size(), c.written ? 0u : 1u);
  }
}

}  // namespace
}  // namespace bootline
