#include "install/file_download.h"

#include <filesystem>
#include <memory>

#include "install/resource_list.h"
#include "install/zip_extract.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

namespace fs = std::filesystem;
using winport::FileStatus;
using winport::Format;

// Writes the zip to the temporary file, replacing what was there; on failure
// a part written is removed again.  The file is read once and removed, so it
// needs no atomic replacement, and its folder is not made: a missing Temp
// folder fails the download as on the original platform.
FileStatus WriteTempZip(const fs::path& file, ByteView zip) {
  winport::FileSystem& files = winport::GetFileSystem();
  auto opened = files.OpenForWriting(file, winport::FileMode::kShared, winport::OpenFor::kOverwriting);
  if (!opened.ok()) return opened.status();
  FileStatus status = (*opened)->Append(winport::ByteView(zip).chars());
  const FileStatus closed = (*opened)->Close();
  if (status.ok()) status = closed;
  if (!status.ok()) files.RemoveFile(file);
  return status;
}

}  // namespace

std::optional<std::string> TargetFolderFor(std::string_view file_name, const InstallFolders& folders) {
  const std::size_t slash = file_name.rfind('/');
  if (slash == std::string_view::npos) return folders.application;
  std::optional<ListPlace> place = ResolveListPath(file_name.substr(0, slash), folders);
  if (!place) return std::nullopt;
  return std::move(place->full);
}

bool InstallDownloadedFile(std::string_view file_name, ByteView zip, GatewayOwner& owner) {
  const InstallFolders folders = owner.Folders();
  const std::optional<std::string> target = TargetFolderFor(file_name, folders);
  if (!target) {
    const std::string line = Format("Refused file name [%.*s]", static_cast<int>(file_name.size()),
                                    file_name.data());
    owner.DebugLink().Log(line);
    owner.WriteVersionLog(line);
    owner.SetZipError();
    return false;
  }
  const std::string zip_path = folders.application + "/Temp/temp.zip";
  const fs::path zip_file = winport::MapPath(zip_path);
  if (const FileStatus written = WriteTempZip(zip_file, zip); !written.ok()) {
    // Nothing of this file, nor an older zip, is unpacked in its place.
    const std::string line =
        Format("Temp zip write error [%s] %s", zip_path.c_str(), written.ToString().c_str());
    owner.DebugLink().Log(line);
    owner.WriteVersionLog(line);
    owner.SetZipError();
    return false;
  }
  // One level, as the platform's CreateDirectory: a folder whose parent is
  // missing is not made, and the unzip library then reports it.
  winport::FileSystem& files = winport::GetFileSystem();
  const fs::path folder = winport::MapPath(*target);
  if (files.KindOf(folder.parent_path()) == winport::FileKind::kFolder) files.CreateFolders(folder);
  const int extracted = ZipExtract(zip_path, *target, owner);
  files.RemoveFile(zip_file);
  owner.SetFilesReceived();
  return extracted == 1;
}

}  // namespace bootline
