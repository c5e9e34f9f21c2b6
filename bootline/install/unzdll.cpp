// A stand-in for the unzip library UNZDLL.DLL on minizip: the two exports
// the launcher binds at run time, GetUnzDllVersion and UnzDllExec.  See
// unzip_command_block.h for the contract.  Every file goes through winport's
// file layer: the zip is read whole and handed to minizip in memory, and each
// entry is written through a side file that is removed again when the write
// fails, so a full disk leaves no half-written file.
#include <unzip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "install/relative_path.h"
#include "install/unzip_command_block.h"
#include "install/zip_in_memory.h"
#include "winport/base/export.h"
#include "winport/os/file.h"
#include "winport/os/path.h"
#include "winport/base/text.h"

namespace {

namespace fs = std::filesystem;
using bootline::UnzipCommandBlock;
using winport::FileStatus;

constexpr int kLibraryVersion = 190;

void Report(const UnzipCommandBlock& block, std::int32_t code, const std::string& text) {
  if (block.callback == nullptr || block.report_level == 0) return;
  bootline::UnzipCallbackRecord record{};
  record.error_code = code;
  record.context = block.callback_context;
  std::snprintf(record.text, sizeof record.text, "%s", text.c_str());
  block.callback(&record);
}

bool MatchesSpec(std::string_view spec, std::string_view entry) {
  return spec == "*.*" || spec == "*" || winport::EqualsNoCase(spec, entry);
}

bool AnySpecMatches(const UnzipCommandBlock& block, std::string_view entry) {
  const char* spec = block.file_specs;
  for (int i = 0; i < block.file_spec_count && spec != nullptr; ++i) {
    if (MatchesSpec(spec, entry)) return true;
    spec += std::strlen(spec) + 1;
  }
  return false;
}

// A failure of minizip while reading the current entry.
FileStatus NotInflated(const fs::path& target) {
  return FileStatus::Error(EIO, "inflate", target, "the zip entry does not inflate");
}

// Writes the current entry to `target` through a side file, so a reader never
// finds half a file under the real name; on failure the side file is removed.
FileStatus WriteEntry(unzFile zip, const fs::path& target) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return NotInflated(target);
  winport::FileSystem& files = winport::GetFileSystem();
  const fs::path partial = target.string() + ".unz-part";
  FileStatus status;
  auto opened = files.OpenForWriting(partial, winport::FileMode::kShared, winport::OpenFor::kOverwriting);
  if (!opened.ok()) {
    status = opened.status();
  } else {
    std::vector<char> buffer(64 * 1024);
    int n = 0;
    while (status.ok() && (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      status = (*opened)->Append(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (status.ok() && n < 0) status = NotInflated(target);
    const FileStatus closed = (*opened)->Close();
    if (status.ok()) status = closed;
  }
  // Closing the entry checks its CRC once it was read whole.
  if (unzCloseCurrentFile(zip) != UNZ_OK && status.ok()) status = NotInflated(target);
  if (status.ok()) status = files.Rename(partial, target);
  if (!status.ok() && opened.ok()) files.RemoveFile(partial);
  return status;
}

// An entry chosen for writing, found again by its position.
struct Planned {
  unz64_file_pos position{};
  std::string name;      // as stored
  std::string relative;  // below the target folder
  bool is_folder = false;
};

// The entries to write, each checked before anything is written: names that
// leave the folder or fill the name buffer, and entries past the size bound,
// are reported and left out.  Nothing at all when the chosen entries need
// more than the folder's free space.
std::optional<std::vector<Planned>> PlanEntries(unzFile zip, const UnzipCommandBlock& block) {
  std::vector<Planned> plan;
  std::uint64_t total = 0;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    char name_buffer[1024];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name_buffer, sizeof name_buffer, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      Report(block, bootline::kUnzipErrorBadEntry, "unreadable entry");
      continue;
    }
    // A name that fills the buffer comes without its terminating zero.
    if (info.size_filename >= sizeof name_buffer) {
      Report(block, bootline::kUnzipErrorUnsafeName,
             winport::Format("refused entry with a name of %lu bytes", info.size_filename));
      continue;
    }
    Planned entry;
    entry.name = name_buffer;
    if (!bootline::IsSafeRelativePath(entry.name)) {
      Report(block, bootline::kUnzipErrorUnsafeName, "refused entry " + entry.name);
      continue;
    }
    entry.is_folder = entry.name.ends_with('/') || entry.name.ends_with('\\');
    entry.relative = entry.name;
    if (!block.keep_folders) entry.relative = entry.relative.substr(entry.relative.find_last_of("/\\") + 1);
    if (entry.relative.empty() || !AnySpecMatches(block, entry.relative)) continue;
    if (!entry.is_folder && info.uncompressed_size > block.max_entry_size) {
      Report(block, bootline::kUnzipErrorTooLarge,
             winport::Format("refused entry %s of %llu bytes", entry.name.c_str(),
                             static_cast<unsigned long long>(info.uncompressed_size)));
      continue;
    }
    if (unzGetFilePos64(zip, &entry.position) != UNZ_OK) continue;
    const std::uint64_t size = entry.is_folder ? 0 : info.uncompressed_size;
    total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
    plan.push_back(std::move(entry));
  }
  // The file layer has no call for the free space; the folder's disk is asked
  // directly.
  std::error_code error;
  const fs::space_info space = fs::space(winport::MapPath(block.folder), error);
  const std::uint64_t available = error ? 0 : space.available;
  if (total > available) {
    Report(block, bootline::kUnzipErrorNoSpace,
           winport::Format("%llu bytes to unpack, %llu bytes free", static_cast<unsigned long long>(total),
                           static_cast<unsigned long long>(available)));
    return std::nullopt;
  }
  return plan;
}

// Closes a zip that minizip opened.
struct ZipCloser {
  void operator()(unzFile zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<std::remove_pointer_t<unzFile>, ZipCloser>;

int Exec(const UnzipCommandBlock* block) {
  if (block == nullptr || block->zip_path == nullptr || block->folder == nullptr) return 0;
  winport::FileResult<std::string> bytes = winport::ReadWholeFile(block->zip_path);
  // The gateway answers a file it does not have with an empty one.
  if (bytes.ok() && bytes->empty()) return 0;
  const std::string folder = block->folder;
  if (!winport::IsFolder(folder)) {
    Report(*block, bootline::kUnzipErrorOpen, "no folder " + folder);
    return 0;
  }
  if (!bytes.ok()) {
    Report(*block, bootline::kUnzipErrorOpen,
           "cannot open " + std::string(block->zip_path) + " (" + bytes.status().ToString() + ")");
    return 0;
  }
  bootline::ZipInMemory zip_bytes(std::move(*bytes));
  const ZipHandle zip(zip_bytes.Open());
  if (zip == nullptr) {
    Report(*block, bootline::kUnzipErrorOpen, "cannot open " + std::string(block->zip_path));
    return 0;
  }
  winport::FileSystem& files = winport::GetFileSystem();
  int written = 0;
  for (const Planned& entry : PlanEntries(zip.get(), *block).value_or(std::vector<Planned>{})) {
    const fs::path target = winport::MapPath(folder + "\\" + entry.relative);
    if (entry.is_folder) {
      files.CreateFolders(target);
      continue;
    }
    files.CreateFolders(target.parent_path());
    if (!block->overwrite && files.KindOf(target) != winport::FileKind::kMissing) continue;
    const FileStatus status =
        unzGoToFilePos64(zip.get(), &entry.position) == UNZ_OK ? WriteEntry(zip.get(), target) : NotInflated(target);
    if (status.ok()) {
      ++written;
    } else {
      Report(*block, bootline::kUnzipErrorWrite, "cannot write " + entry.name + " (" + status.ToString() + ")");
    }
  }
  return written;
}

}  // namespace

WINPORT_EXPORT int GetUnzDllVersion() {
  return winport::GuardExport("GetUnzDllVersion", 0, [] { return kLibraryVersion; });
}

WINPORT_EXPORT int UnzDllExec(UnzipCommandBlock* block) {
  return winport::GuardExport("UnzDllExec", 0, [block] { return Exec(block); });
}
