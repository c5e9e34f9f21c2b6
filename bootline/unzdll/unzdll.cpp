// A stand-in for the unzip library UNZDLL.DLL on minizip: the two exports
// the launcher binds at run time, GetUnzDllVersion and UnzDllExec.  See
// unzip_command_block.h for the contract.
#include <unzip.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "bootline/relative_path.h"
#include "bootline/unzdll/unzip_command_block.h"
#include "winport/path.h"
#include "winport/text.h"

namespace {

namespace fs = std::filesystem;
using bootline::UnzipCommandBlock;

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

// Writes the current entry to `target` through a side file, so a reader never
// finds half a file under the real name.
bool WriteEntry(unzFile zip, const fs::path& target) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  const fs::path partial = target.string() + ".unz-part";
  bool ok = true;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(64 * 1024);
    int n = 0;
    while (out && (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      out.write(buffer.data(), n);
    }
    ok = out.good() && n == 0;
  }
  ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
  std::error_code error;
  if (ok) fs::rename(partial, target, error);
  if (!ok || error) {
    fs::remove(partial, error);
    return false;
  }
  return true;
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

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetUnzDllVersion() { return kLibraryVersion; }

extern "C" __attribute__((visibility("default"))) int UnzDllExec(UnzipCommandBlock* block) {
  if (block == nullptr || block->zip_path == nullptr || block->folder == nullptr) return 0;
  const fs::path zip_file = winport::MapPath(block->zip_path);
  std::error_code error;
  // The gateway answers a file it does not have with an empty one.
  if (fs::file_size(zip_file, error) == 0 && !error) return 0;
  const std::string folder = block->folder;
  if (!fs::is_directory(winport::MapPath(folder), error)) {
    Report(*block, bootline::kUnzipErrorOpen, "no folder " + folder);
    return 0;
  }
  unzFile zip = unzOpen64(zip_file.c_str());
  if (zip == nullptr) {
    Report(*block, bootline::kUnzipErrorOpen, "cannot open " + std::string(block->zip_path));
    return 0;
  }
  int written = 0;
  for (const Planned& entry : PlanEntries(zip, *block).value_or(std::vector<Planned>{})) {
    const fs::path target = winport::MapPath(folder + "\\" + entry.relative);
    if (entry.is_folder) {
      fs::create_directories(target, error);
      continue;
    }
    fs::create_directories(target.parent_path(), error);
    if (!block->overwrite && fs::exists(target, error)) continue;
    if (unzGoToFilePos64(zip, &entry.position) == UNZ_OK && WriteEntry(zip, target)) {
      ++written;
    } else {
      Report(*block, bootline::kUnzipErrorWrite, "cannot write " + entry.name);
    }
  }
  unzClose(zip);
  return written;
}
