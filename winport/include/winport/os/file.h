// Files named by Windows paths.
//
// The system's own code reads and writes its files through these calls: each
// maps its Windows path into the sandbox (winport/os/path.h) and goes to the
// installed FileSystem (winport/os/file_system.h), so a test can make a disk
// fill or a rename fail under any of them.  Writing creates the folders a
// file needs.
//
// The permission policy: files that hold credentials or registrations (the
// accounts file, the registry, the user's store) are FileMode::kOwnerOnly;
// settings, logs and exports are FileMode::kShared, the platform's default.
// Safe to call from any thread; serialising writers of one file is the
// caller's job.
#ifndef WINPORT_FILE_H_
#define WINPORT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "winport/os/file_system.h"

namespace winport {

// The whole file.  With FileMode::kOwnerOnly a file that others may read,
// or that is not this user's, is refused.
FileResult<std::string> ReadWholeFile(std::string_view windows_path, FileMode expected = FileMode::kShared);
// Replaces the file whole through a temporary file and a rename; on failure
// the old file is as it was.
FileStatus WriteFileAtomically(std::string_view windows_path, std::string_view bytes, FileMode mode);
// Appends to the file, creating it when missing.  `written` (may be null)
// receives how many bytes reached the file, on failure as well.
FileStatus AppendToFile(std::string_view windows_path, std::string_view bytes, FileMode mode,
                        std::size_t* written = nullptr);
// Creates the folder and its missing parents.
FileStatus CreateFolders(std::string_view windows_path);
// Removes a file or an empty folder.
FileStatus RemoveFile(std::string_view windows_path);
FileResult<std::uint64_t> FileSize(std::string_view windows_path);
bool IsFile(std::string_view windows_path);
bool IsFolder(std::string_view windows_path);

}  // namespace winport

#endif  // WINPORT_FILE_H_
