/*
 * Puts a downloaded zip in place: its name in the list decides the target folder, the bytes go to
 * a temporary zip, and that zip is unpacked into the target and deleted. A name that gives no
 * permitted folder, or a zip that cannot be written, is logged, raises the owner's zip error and
 * unpacks nothing.
 */
#include "bootline/file_download.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "bootline/relative_path.h"
#include "bootline/zip_extract.h"
#include "winport/path.h"
#include "winport/text.h"

namespace bootline {

namespace {

namespace fs = std::filesystem;
using winport::Format;

// ASCII letters to lower case; both bytes of a double-byte character stay.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (winport::IsLeadByte(c)) {
      // Skips the trail byte, which in code pages such as 949 can have the value of a capital
      // letter and would be changed into another character.
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::string ReplaceAll(std::string text, std::string_view word, std::string_view by) {
  // The search goes on behind the inserted text, so a replacement that contains the word is not
  // replaced again. The word must not be empty, or the loop would not end.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size())) {
    text.replace(at, word.size(), by);
  }
  return text;
}

// `path` with "\" as its only separator, lower-cased, for comparing.
std::string ComparablePath(std::string_view path) {
  std::string out = LowerAscii(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  while (out.ends_with('\\')) out.pop_back();
  return out;
}

bool IsInside(std::string_view path, std::string_view folder) {
  const std::string p = ComparablePath(path);
  const std::string f = ComparablePath(folder);
  // Equality is tested first, so a path that starts with the folder is longer and has a character
  // at that index. Asking for a separator there keeps "c:\apple" from counting as inside "c:\app".
  return p == f || (p.starts_with(f) && p[f.size()] == '\\');
}

}  // namespace

std::optional<std::string> TargetFolderFor(std::string_view file_name, const InstallFolders& folders) {
  const std::size_t slash = file_name.rfind('/');
  if (slash == std::string_view::npos) return folders.application;
  const std::string part = LowerAscii(file_name.substr(0, slash));
  if (!IsSafeRelativePath(part)) return std::nullopt;
  std::string target;
  std::string root;
  if (part.find("vqcommon") != std::string::npos) {
    target = ReplaceAll(part, "vqcommon", folders.common);
    root = folders.common;
  } else if (part.find("velcorcheck") != std::string::npos) {
    target = folders.parent + "/" + ReplaceAll(part, "velcorcheck", "VelcorCheck");
    root = folders.parent + "\\VelcorCheck";
  } else {
    target = folders.application + "/" + part;
    root = folders.application;
  }
  // Replacing the word anywhere in the path can put the common folder in the middle: "x/vqcommon"
  // becomes "x/" plus that folder, which does not lie under the root and is refused.
  if (!IsInside(target, root)) return std::nullopt;
  return target;
}

bool InstallDownloadedFile(std::string_view file_name, ByteView zip, GatewayOwner& owner) {
  const InstallFolders folders = owner.Folders();
  const std::optional<std::string> target = TargetFolderFor(file_name, folders);
  if (!target) {
    // The name is a view without a closing null, so its length is passed along with it.
    const std::string line = Format("Refused file name [%.*s]", static_cast<int>(file_name.size()),
                                    file_name.data());
    owner.DebugLink().Log(line);
    owner.WriteVersionLog(line);
    owner.SetZipError();
    return false;
  }
  const std::string zip_path = folders.application + "/Temp/temp.zip";
  const fs::path zip_file = winport::MapPath(zip_path);
  bool written = false;
  {
    // The inner block ends the stream's life, so the file is closed before ZipExtract is given its
    // path.
    std::ofstream out(zip_file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    written = out.good();
  }
  if (!written) {
    // An older zip may still lie there; it must not be unpacked in this
    // file's place.
    const std::string line = Format("Temp zip write error [%s]", zip_path.c_str());
    owner.DebugLink().Log(line);
    owner.WriteVersionLog(line);
    owner.SetZipError();
    return false;
  }
  std::error_code error;
  // Creates the last folder level only; a folder that already exists is no error.
  fs::create_directory(winport::MapPath(*target), error);
  const int extracted = ZipExtract(zip_path, *target, owner);
  fs::remove(zip_file, error);
  // Set whatever ZipExtract returned; only the return value tells whether unpacking worked.
  owner.SetFilesReceived();
  return extracted == 1;
}

}  // namespace bootline
