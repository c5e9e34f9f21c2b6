// The small file operations of the installation steps, on Windows paths.
//
// Files being replaced may still be held open for a moment by the program
// that used them, so deleting and renaming retry on winport's clock.  The
// recursive delete and the folder listing go through the mapped host folder;
// the removals themselves through winport's file system.  Window thread;
// DeleteFolderTree, which waits for nothing, also on the socket's worker.
#ifndef BOOTLINE_INSTALL_FILE_HELPERS_H_
#define BOOTLINE_INSTALL_FILE_HELPERS_H_

#include <string>
#include <string_view>
#include <vector>

namespace bootline {

// Deletes the file when it exists, trying again until it is gone or 10 s
// have passed.
void DeleteFileRetry(std::string_view path);
// Deletes the path when it is a file; failures are ignored.
void DeleteIfFile(std::string_view path);
// Deletes the folder with everything in it; failures are ignored.
void DeleteFolderTree(std::string_view folder);
// Renames `from` to `to`, which must not exist; true when done.
bool RenameFile(std::string_view from, std::string_view to);
// The names of the files (not folders) in `folder` whose name starts with
// `prefix`, compared without regard to ASCII case.
std::vector<std::string> FilesStartingWith(std::string_view folder, std::string_view prefix);

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_FILE_HELPERS_H_
