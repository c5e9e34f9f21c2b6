// A stand-in for the unzip library UNZDLL.DLL on minizip: the two exports
// the launcher binds at run time, GetUnzDllVersion and UnzDllExec.  See
// unzip_command_block.h for the contract.
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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

}  // namespace

extern "C" __attribute__((visibility("default"))) int GetUnzDllVersion() { return kLibraryVersion; }

extern "C" __attribute__((visibility("default"))) int UnzDllExec(UnzipCommandBlock* block) {
  if (block == nullptr || block->zip_path == nullptr) return 0;
  const fs::path zip_file = winport::MapPath(block->zip_path);
  unzFile zip = unzOpen64(zip_file.c_str());
  if (zip == nullptr) {
    Report(*block, bootline::kUnzipErrorOpen, "cannot open " + std::string(block->zip_path));
    return 0;
  }
  const std::string folder = winport::GetCurrentDirectory();
  int written = 0;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    char name_buffer[1024];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name_buffer, sizeof name_buffer, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      Report(*block, bootline::kUnzipErrorBadEntry, "unreadable entry");
      continue;
    }
    const std::string name = name_buffer;
    if (!bootline::IsSafeRelativePath(name)) {
      Report(*block, bootline::kUnzipErrorUnsafeName, "refused entry " + name);
      continue;
    }
    const bool is_folder = name.ends_with('/') || name.ends_with('\\');
    std::string relative = name;
    if (!block->keep_folders) relative = relative.substr(relative.find_last_of("/\\") + 1);
    if (relative.empty() || !AnySpecMatches(*block, relative)) continue;
    const fs::path target = winport::MapPath(folder + "\\" + relative);
    std::error_code error;
    if (is_folder) {
      fs::create_directories(target, error);
      continue;
    }
    fs::create_directories(target.parent_path(), error);
    if (!block->overwrite && fs::exists(target, error)) continue;
    if (WriteEntry(zip, target)) {
      ++written;
    } else {
      Report(*block, bootline::kUnzipErrorWrite, "cannot write " + name);
    }
  }
  unzClose(zip);
  return written;
}
