// Files named by Windows paths: each call maps its path into the sandbox and
// goes to the installed file system.
#include "winport/os/file.h"

#include "winport/os/path.h"

namespace winport {

// The mapped path, not the Windows path, reaches the file system, so the paths in its error
// messages are mapped ones.
FileResult<std::string> ReadWholeFile(std::string_view windows_path, FileMode expected) {
  return GetFileSystem().ReadWholeFile(MapPath(windows_path), expected);
}

FileStatus WriteFileAtomically(std::string_view windows_path, std::string_view bytes, FileMode mode) {
  return GetFileSystem().WriteFileAtomically(MapPath(windows_path), bytes, mode);
}

// `written` goes through untouched: FileSystem::AppendToFile zeroes it first and then stores how
// many bytes went in, even when the call fails partway.
FileStatus AppendToFile(std::string_view windows_path, std::string_view bytes, FileMode mode, std::size_t* written) {
  return GetFileSystem().AppendToFile(MapPath(windows_path), bytes, mode, written);
}

FileStatus CreateFolders(std::string_view windows_path) {
  return GetFileSystem().CreateFolders(MapPath(windows_path));
}

FileStatus RemoveFile(std::string_view windows_path) { return GetFileSystem().RemoveFile(MapPath(windows_path)); }

FileResult<std::uint64_t> FileSize(std::string_view windows_path) {
  return GetFileSystem().FileSize(MapPath(windows_path));
}

// False covers a folder as well as every other kind, so it does not mean that the name is free.
bool IsFile(std::string_view windows_path) { return GetFileSystem().KindOf(MapPath(windows_path)) == FileKind::kFile; }

bool IsFolder(std::string_view windows_path) {
  return GetFileSystem().KindOf(MapPath(windows_path)) == FileKind::kFolder;
}

}  // namespace winport
