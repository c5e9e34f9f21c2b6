/*
 * Turns list text into entries, entries into Windows paths, and file content into the CRC text
 * that lists carry. A caller splits the text, parses each line and resolves its path; the CRC
 * functions build on each other, from PaddedCrc32 over bytes up to FileMatchesListing for a file
 * on disk. Only CLocalFileList holds state between calls.
 */
#include "install/resource_list.h"

#include <isa-l/crc.h>

#include <array>
#include <charconv>

#include "install/relative_path.h"
#include "winport/os/file.h"
#include "winport/base/text.h"

namespace bootline {

namespace {

using winport::ToLowerAscii;
using winport::TrimView;

constexpr std::size_t kCrcBlock = 1024;
constexpr char kPadByte = 0x1A;

// The search goes on behind the inserted text, so a folder whose own name contains `word` is not
// replaced again and the loop ends. `word` must not be empty.
std::string ReplaceAll(std::string text, std::string_view word, std::string_view by) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size())) {
    text.replace(at, word.size(), by);
  }
  return text;
}

// `path` with "\" as its only separator, lower-cased, for comparing.
std::string ComparablePath(std::string_view path) {
  std::string out = ToLowerAscii(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  while (out.ends_with('\\')) out.pop_back();
  return out;
}

// The separator after the folder's name is required, so "c:\app2" is not inside "c:\app". The
// index is in range because a longer path is the only case left when it is read.
bool IsInside(std::string_view path, std::string_view folder) {
  const std::string p = ComparablePath(path);
  const std::string f = ComparablePath(folder);
  return p == f || (p.starts_with(f) && p[f.size()] == '\\');
}

// CRC-32 of the reflected polynomial 0xEDB88320, as zlib's crc32 (isa-l's
// carry-less-multiply version, several times faster on the update tree).
std::uint32_t Crc32(std::uint32_t crc, const char* bytes, std::size_t size) {
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(bytes), size);
}

}  // namespace

// The views point into the caller's text, which must outlive them. A run of 600 characters without
// a line end gives lines of 255, 255 and 90.
std::vector<std::string_view> SplitListLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = std::min(end == std::string_view::npos ? text.size() : end, kListLineLimit);
    std::string_view line = text.substr(0, length);
    // A line end inside the limit belongs to its line.
    text.remove_prefix(length < text.size() && text[length] == '\n' ? length + 1 : length);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

std::optional<ListEntry> ParseListLine(std::string_view line) {
  if (line.size() < kListEntryMinLength || line.front() == ';') return std::nullopt;
  ListEntry entry;
  entry.path = ToLowerAscii(TrimView(line.substr(0, 64)));
  if (entry.path.empty()) return std::nullopt;
  // The minimum length checked above keeps this and the size column inside the line.
  entry.crc = std::string(line.substr(64, 8));
  // The size column reads as a C library would: blanks, then digits up to
  // the first other character; 12 digits always fit.
  const std::string_view size_text = TrimView(line.substr(72, 12));
  std::uint64_t size = 0;
  const auto parsed = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size);
  entry.size = parsed.ec == std::errc() ? size : 0;
  return entry;
}

std::optional<ListPlace> ResolveListPath(std::string_view list_path, const InstallFolders& folders) {
  const std::string path = ToLowerAscii(list_path);
  if (!IsSafeRelativePath(path)) return std::nullopt;
  ListPlace place;
  std::string root;
  if (path.find("vqcommon") != std::string::npos) {
    place.full = ReplaceAll(path, "vqcommon", folders.common);
    place.common = true;
    root = folders.common;
  } else if (path.find("velcorcheck") != std::string::npos) {
    place.full = folders.parent + "/" + ReplaceAll(path, "velcorcheck", "VelcorCheck");
    root = folders.parent + "\\VelcorCheck";
  } else {
    place.full = path.empty() ? folders.application : folders.application + "/" + path;
    root = folders.application;
  }
  // A marker is replaced wherever it stands, so "img/vqcommon/a.bmp" becomes the common folder's
  // path behind "img/". That does not begin with the common folder and is refused here.
  if (!IsInside(place.full, root)) return std::nullopt;
  // Searched anywhere in the path, not only at its end.
  place.module = path.find(".exe") != std::string::npos || path.find(".ocx") != std::string::npos ||
                 path.find(".dll") != std::string::npos;
  return place;
}

std::optional<std::pair<std::string, std::string>> UserListNames(std::string_view user_id) {
  if (user_id.empty() || user_id.find_first_of("/\\:") != std::string_view::npos || user_id == "..") {
    return std::nullopt;
  }
  const std::string id(user_id);
  return std::pair{"only4u/" + id + "/only4u_" + id + ".lst", "only4u/" + id + "/_only4u_" + id + ".lst"};
}

// "C:\App/bin/x.exe" gives "C:\App/bin/_x.exe"; a bare name just gets the "_" in front.
std::string OwnFileCopyPath(std::string_view full_path) {
  const std::size_t slash = full_path.find_last_of("/\\");
  const std::size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(full_path.substr(0, name)) + "_" + std::string(full_path.substr(name));
}

std::uint32_t PaddedCrc32(std::string_view bytes) {
  std::uint32_t crc = Crc32(0, bytes.data(), bytes.size());
  static const std::array<char, kCrcBlock> padding = [] {
    std::array<char, kCrcBlock> block;
    block.fill(kPadByte);
    return block;
  }();
  // 1500 bytes leave a rest of 476, so 548 pad bytes follow. A length that is a multiple of 1024,
  // zero included, gets none.
  const std::size_t rest = bytes.size() % kCrcBlock;
  if (rest != 0) crc = Crc32(crc, padding.data(), kCrcBlock - rest);
  return crc;
}

winport::FileResult<std::uint32_t> ReadFileCrc(const std::string& windows_path, std::uint64_t size) {
  const winport::FileResult<std::string> content = winport::ReadWholeFile(windows_path);
  if (!content.ok()) return content.status();
  const std::string_view bytes(*content);
  // The smaller size is chosen in 64 bits before the cast, so a large listed size is not cut short
  // where size_t has 32. A file shorter than `size` is taken whole.
  return PaddedCrc32(bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size()))));
}

// 0 can also be a real CRC; a caller that must tell the two apart uses ReadFileCrc.
std::uint32_t FileCrc(const std::string& windows_path, std::uint64_t size) {
  return ReadFileCrc(windows_path, size).value_or(0);
}

std::string CrcText(std::uint32_t crc) { return winport::Format("%08x", static_cast<unsigned>(crc)); }

// The size check is needed besides the CRC: a 1000-byte file and the same file filled up with 0x1A
// to 1024 bytes have the same CRC. It also spares reading a file of the wrong size.
bool FileMatchesListing(const std::string& windows_path, std::uint64_t size, std::string_view crc) {
  const winport::FileResult<std::uint64_t> actual = winport::FileSize(windows_path);
  return actual.ok() && *actual == size && CrcText(FileCrc(windows_path, size)) == crc;
}

// The first entry for a path wins; a later one is dropped even if its CRC or size differs.
std::size_t CLocalFileList::AddLocalFileinfo(CLocalFileInfo info) {
  if (info.path.empty() || !paths_.insert(info.path).second) return 0;
  files_.push_back(std::move(info));
  return files_.size();
}

// Both must be emptied together, or the paths left in the set could not be queued again.
void CLocalFileList::RemoveAllFiles() {
  files_.clear();
  paths_.clear();
}

}  // namespace bootline
