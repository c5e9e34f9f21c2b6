/*
 * Failures here mostly end quietly: only the rename reports success, and a caller that must know
 * whether a file is gone has to test for it. Single files go through winport calls that take the
 * Windows path, while folder work maps the path first and walks the host folder with
 * std::filesystem, using error codes instead of exceptions.
 */
#include "install/file_helpers.h"

#include <filesystem>

#include "winport/os/clock.h"
#include "winport/os/file.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDeleteRetryMs = 10000;

}  // namespace

void DeleteFileRetry(std::string_view path) {
  if (!winport::IsFile(path)) return;
  const std::int64_t start = winport::GetClock().NowMs();
  // The second test ends the loop when another process removed the file after our own try failed.
  // The time limit is checked only after a failed try, so at least one is made.
  while (!winport::RemoveFile(path).ok() && winport::IsFile(path)) {
    if (winport::GetClock().NowMs() - start >= kDeleteRetryMs) return;
    // Gives the holder of the file a moment; a test clock moves on by it.
    winport::Sleep(1);
  }
}

void DeleteIfFile(std::string_view path) {
  if (winport::IsFile(path)) winport::RemoveFile(path);
}

void DeleteFolderTree(std::string_view folder) {
  const fs::path root = winport::MapPath(folder);
  std::error_code error;
  std::vector<fs::path> entries;
  // The entries are collected before anything is removed, because removing files during the walk
  // could disturb the iterator.
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  winport::FileSystem& files = winport::GetFileSystem();
  for (const fs::path& entry : entries) {
    if (files.KindOf(entry) == winport::FileKind::kFolder) {
      DeleteFolderTree(std::string(folder) + "\\" + entry.filename().string());
    } else {
      files.RemoveFile(entry);
    }
  }
  // The folder goes last, since it can only be removed once empty.
  files.RemoveFile(root);
}

bool RenameFile(std::string_view from, std::string_view to) {
  if (winport::IsFile(to) || winport::IsFolder(to)) return false;
  return winport::GetFileSystem().Rename(winport::MapPath(from), winport::MapPath(to)).ok();
}

std::vector<std::string> FilesStartingWith(std::string_view folder, std::string_view prefix) {
  std::vector<std::string> names;
  const std::string lower_prefix = winport::ToLowerAscii(prefix);
  std::error_code error;
  for (fs::directory_iterator it(winport::MapPath(folder), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (winport::ToLowerAscii(name).starts_with(lower_prefix) && !it->is_directory(error)) names.push_back(name);
  }
  return names;
}

}  // namespace bootline
