// The resource lists that name the terminal's files: the list line, where a
// list path lives, the file CRC the lists carry and the download queue.
//
// A list line holds a path (columns 0-63, "/" separators, blank-padded), the
// file's CRC-32 as 8 lower-case hex digits (64-71) and its size in decimal
// (72-83).  The file CRC is the CRC-32 of the file's bytes followed by 0x1A
// bytes up to the next multiple of 1024, so a list names a file by what a
// padded record file would hold.  Paths come from the server: one that would
// lead outside its base folder is refused.  Pure, except FileCrc, which
// reads the file; any thread.
#ifndef BOOTLINE_INSTALL_RESOURCE_LIST_H_
#define BOOTLINE_INSTALL_RESOURCE_LIST_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gateway/gateway_owner.h"
#include "winport/os/file_system.h"

namespace bootline {

// A list file is read in lines of at most this many characters; a longer
// line goes on as the next one.
inline constexpr std::size_t kListLineLimit = 255;
inline constexpr std::size_t kListEntryMinLength = 84;

// The lines of a list file's text, each without its line end.
std::vector<std::string_view> SplitListLines(std::string_view text);

// The entry a line holds: nothing for a line shorter than 84 characters, a
// comment (";") or an empty path.  "commrsc.lst" entries are not skipped
// here; the caller decides.
std::optional<ListEntry> ParseListLine(std::string_view line);

// Where a list path lives, as a Windows path.
struct ListPlace {
  std::string full;
  bool module = false;  // ".exe", ".ocx" or ".dll"
  bool common = false;  // in the common folder
};

// "vqcommon" in the path is replaced by the common folder; else a path with
// "velcorcheck" lives under the parent folder as "VelcorCheck"; any other
// path under the application folder.  The path is lower-cased first.
// Nothing when it is absolute, names a drive or has a ".." component, or
// when the marker's place would put it outside its base folder.
std::optional<ListPlace> ResolveListPath(std::string_view list_path, const InstallFolders& folders);

// The list names of a user's own list, requested and arrival
// ("only4u/<id>/only4u_<id>.lst", "only4u/<id>/_only4u_<id>.lst"); nothing
// for an id that is empty or would leave its folder.
std::optional<std::pair<std::string, std::string>> UserListNames(std::string_view user_id);

// The "_" copy a launcher's own file arrives as, beside the file.
std::string OwnFileCopyPath(std::string_view full_path);

// The file CRC of `bytes` (see above).
std::uint32_t PaddedCrc32(std::string_view bytes);
// The file CRC of the first `size` bytes of the file, or why it could not be
// read.
winport::FileResult<std::uint32_t> ReadFileCrc(const std::string& windows_path, std::uint64_t size);
// As ReadFileCrc, 0 when the file cannot be read.
std::uint32_t FileCrc(const std::string& windows_path, std::uint64_t size);
// The form lists use ("%08x").
std::string CrcText(std::uint32_t crc);
// True when the file has the size and file CRC text a list line gives it.
bool FileMatchesListing(const std::string& windows_path, std::uint64_t size, std::string_view crc);

// One queued file: its list path, the list's CRC text (empty when the entry
// came from a list comparison) and a third text that stays empty.  The
// entry's size and CRC in the list it came from are kept apart for checking
// what arrived.
struct CLocalFileInfo {
  std::string path;
  std::string crc;
  std::string extra;
  std::string listed_crc = {};
  std::uint64_t listed_size = 0;
};

// The download queue: entries in the order they were added, each path once.
class CLocalFileList {
 public:
  // The new count, or 0 when the path is empty or already queued.
  std::size_t AddLocalFileinfo(CLocalFileInfo info);
  void RemoveAllFiles();
  const std::vector<CLocalFileInfo>& files() const { return files_; }
  std::size_t size() const { return files_.size(); }
  bool empty() const { return files_.empty(); }

 private:
  std::vector<CLocalFileInfo> files_;
  std::unordered_set<std::string> paths_;
};

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_RESOURCE_LIST_H_
