#include "install/file_download.h"

#include <filesystem>
#include <memory>

#include "install/file_helpers.h"
#include "install/resource_list.h"
#include "install/zip_extract.h"
#include "winport/base/text.h"
#include "winport/os/file.h"
#include "winport/os/file_system.h"
#include "winport/os/path.h"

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

// The folder beside the files where a download that a list line describes
// is unpacked before it is checked.
constexpr char kStagingFolder[] = "~download";

// The staged file of `listed`: its own name, or the "_" copy a launcher's
// file arrives as.  Nothing when the zip held neither.
std::optional<std::string> StagedFileOf(const std::string& staging, const ListEntry& listed) {
  const std::size_t slash = listed.path.rfind('/');
  const std::string name = listed.path.substr(slash == std::string::npos ? 0 : slash + 1);
  for (const std::string& candidate : {name, "_" + name}) {
    if (winport::IsFile(staging + "\\" + candidate)) return candidate;
  }
  return std::nullopt;
}

// Puts the staged file of `listed` in place when its size and CRC match the
// line, replacing the installed copy in one step; otherwise the installed
// copy stays as it was.  Other entries of the zip are not installed.
void PlaceListedFile(const std::string& staging, const std::string& target, const ListEntry& listed,
                     GatewayOwner& owner) {
  const std::optional<std::string> staged = StagedFileOf(staging, listed);
  if (!staged || !FileMatchesListing(staging + "\\" + *staged, listed.size, listed.crc)) {
    owner.DebugLink().Log(Format("Downloaded file does not match its list line [%s] CRC[%s]", listed.path.c_str(),
                                 listed.crc.c_str()));
    return;
  }
  const FileStatus moved = winport::GetFileSystem().Rename(winport::MapPath(staging + "\\" + *staged),
                                                           winport::MapPath(target + "\\" + *staged));
  if (!moved.ok()) owner.DebugLink().Log(Format("Downloaded file not put in place: %s", moved.ToString().c_str()));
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
  int extracted = 0;
  if (const std::optional<ListEntry> listed = owner.ListedFile(file_name)) {
    // Unpacked beside the files first, so a damaged download never touches
    // the copy already installed.
    const std::string staging = *target + "\\" + kStagingFolder;
    DeleteFolderTree(staging);
    if (files.KindOf(folder) == winport::FileKind::kFolder) files.CreateFolders(winport::MapPath(staging));
    extracted = ZipExtract(zip_path, staging, owner);
    PlaceListedFile(staging, *target, *listed, owner);
    DeleteFolderTree(staging);
  } else {
    extracted = ZipExtract(zip_path, *target, owner);
  }
  files.RemoveFile(zip_file);
  owner.SetFilesReceived();
  return extracted == 1;
}

}  // namespace bootline
