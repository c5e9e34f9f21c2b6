// What a link file held when it was last read, handed to every snapshot
// while the file stays as it was.  A signal and an order TR each take a
// snapshot; mapping, opening, reading and parsing the file each time cost
// more than the orders themselves, where looking at its stamp is one call.
// A file whose last change is not yet settled (winport::FileStamp) is read
// again every time.  Any thread.
#ifndef TERMINAL_LINKBOARD_LINK_FILE_CACHE_H_
#define TERMINAL_LINKBOARD_LINK_FILE_CACHE_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "winport/os/file_system.h"
#include "winport/os/path.h"

namespace terminal {

template <typename Contents>
class LinkFileCache {
 public:
  // `parse` makes the contents of the file's bytes ("" for a file that is
  // missing or cannot be read as `mode` asks).
  using Parse = std::shared_ptr<const Contents> (*)(std::string bytes);
  LinkFileCache(winport::FileMode mode, Parse parse) : mode_(mode), parse_(parse) {}

  // The contents of `windows_path` as it is now.
  std::shared_ptr<const Contents> Get(const std::string& windows_path) {
    winport::FileSystem& files = winport::GetFileSystem();
    std::filesystem::path root = winport::SandboxRoot();
    std::lock_guard<std::mutex> lock(mutex_);
    if (contents_ && windows_path == windows_path_ && root == root_) {
      const winport::FileResult<winport::FileStamp> stamp = files.Stamp(host_);
      if (stamp.ok() && stamp->settled && *stamp == stamp_) return contents_;
    }
    std::filesystem::path host = winport::MapPath(windows_path);
    // Looked at before the read: a change during the read shows next time.
    const winport::FileResult<winport::FileStamp> stamp = files.Stamp(host);
    std::shared_ptr<const Contents> contents = parse_(files.ReadWholeFile(host, mode_).value_or(std::string()));
    contents_.reset();
    if (stamp.ok() && stamp->settled) {
      windows_path_ = windows_path;
      root_ = std::move(root);
      host_ = std::move(host);
      stamp_ = *stamp;
      contents_ = contents;
    }
    return contents;
  }

 private:
  const winport::FileMode mode_;
  const Parse parse_;
  std::mutex mutex_;
  std::string windows_path_;
  std::filesystem::path root_;  // the sandbox the path was mapped in
  std::filesystem::path host_;
  winport::FileStamp stamp_;
  std::shared_ptr<const Contents> contents_;
};

}  // namespace terminal

#endif  // TERMINAL_LINKBOARD_LINK_FILE_CACHE_H_
