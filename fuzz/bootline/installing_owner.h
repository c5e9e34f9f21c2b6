// A gateway owner for the fuzz targets that install downloaded files.
//
// It is NullOwner, except that downloads go on: a finished download is
// written and unpacked through the unzip stand-in into install folders inside
// the fuzz sandbox.  The stand-in is kept loaded for the life of the process,
// because libFuzzer keeps the coverage tables of every library it saw loaded.
// After an input, CheckAndClear aborts when a file lies outside the install
// folders (a server-given name escaped them) and empties them for the next
// input.  One thread.
#ifndef FUZZ_BOOTLINE_INSTALLING_OWNER_H_
#define FUZZ_BOOTLINE_INSTALLING_OWNER_H_

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "testing/null_owner.h"
#include "install/zip_extract.h"
#include "fuzz_sandbox.h"
#include "winport/os/path.h"

namespace fuzzing {

class InstallingOwner : public bootline::testing::NullOwner {
 public:
  InstallingOwner() : root_(UseFuzzSandbox()) {
    folders_.parent = "C:\\Quillon";
    folders_.application = folders_.parent + "\\Launcher";
    folders_.common = folders_.parent + "\\Common";
    if (!unzip_.Load()) std::abort();
    MakeFolders();
  }

  bootline::InstallFolders Folders() const override { return folders_; }
  bool DownloadsCancelled() const override { return false; }
  void SetFilesReceived() override { files_received_ = true; }
  bool files_received() const { return files_received_; }

  // Waits for downloads of these requests, each naming the file the request
  // asked for: one per install folder and one that is refused.
  void RegisterDownloads() {
    static constexpr struct {
      std::uint16_t id;
      const char* file_name;
    } kDownloads[] = {
        {0x031F, "mst.zip"},
        {0x041F, "vqcommon/skin/skin.zip"},
        {0x051F, "velcorcheck/bin/check.zip"},
        {0x061F, "data/../../outside.zip"},
    };
    for (const auto& download : kDownloads) requests.AddRequest(download.id, 0, 500, download.file_name);
  }

  // Aborts when a file lies outside the install folders; then empties them.
  void CheckAndClear() {
    files_received_ = false;
    const std::filesystem::path parent = winport::MapPath(folders_.parent);
    if (!FilesOutside(root_, {winport::MapPath(folders_.application), winport::MapPath(folders_.common),
                              parent / "VelcorCheck"})
             .empty()) {
      std::abort();
    }
    std::error_code error;
    std::filesystem::remove_all(root_ / "C", error);
    MakeFolders();
  }

  const std::string& application() const { return folders_.application; }

 private:
  void MakeFolders() {
    for (const std::string& folder : {folders_.application + "\\Temp", folders_.common}) {
      std::error_code error;
      std::filesystem::create_directories(winport::MapPath(folder), error);
    }
    if (!winport::SetCurrentDirectory("C:\\")) std::abort();
  }

  const std::filesystem::path& root_;
  bootline::InstallFolders folders_;
  bootline::CUnzipDll unzip_;
  bool files_received_ = false;
};

}  // namespace fuzzing

#endif  // FUZZ_BOOTLINE_INSTALLING_OWNER_H_
