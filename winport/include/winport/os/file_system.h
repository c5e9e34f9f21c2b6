// The file system behind every file the system reads or writes.
//
// Like the clock, one FileSystem is installed for the whole process.
// Production runs on RealFileSystem (POSIX calls); a test installs one that
// injects faults (winport/testing/faulty_file_system.h) to see that a full
// disk, a short write, a failed rename or an unreadable file loses nothing.
// An implementation provides a few primitive calls; the whole-file
// operations (atomic replacement, appending) are built on them here, so they
// behave alike on every file system and their failure paths can be tested.
//
// Paths here are host paths.  The system's own code names files by Windows
// paths through winport/os/file.h, which maps them into the sandbox first.
//
// Every call reports a FileStatus: success, or the errno of the step that
// failed with a text fit for a log line.  FileSystem calls are safe from any
// thread; a WritableFile or FileLock belongs to one caller at a time.
#ifndef WINPORT_FILE_SYSTEM_H_
#define WINPORT_FILE_SYSTEM_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace winport {

// Success, or why a file call failed.
class FileStatus {
 public:
  FileStatus() = default;  // success
  // `operation` on `file` failed with `error_number` (an errno value, not 0).
  // The reason is the errno's text unless `reason` gives a better one.
  static FileStatus Error(int error_number, std::string_view operation, const std::filesystem::path& file,
                          std::string_view reason = {});

  bool ok() const { return error_number_ == 0; }
  int error_number() const { return error_number_; }
  // The file (or a folder on its way) does not exist.
  bool not_found() const { return error_number_ == ENOENT; }
  // "ok", or e.g. "write /home/u/.local/share/quillon/C/a.ini: No space left on device".
  const std::string& ToString() const { return message_; }

 private:
  int error_number_ = 0;
  std::string message_ = "ok";
};

// A value, or the FileStatus of the failure that kept it from being made.
template <typename T>
class FileResult {
 public:
  // Implicit both ways, as std::expected is: `return bytes;` or `return status;`.
  FileResult(T value) : value_(std::move(value)) {}
  FileResult(FileStatus failure) : status_(std::move(failure)) {}

  bool ok() const { return status_.ok(); }
  const FileStatus& status() const { return status_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T value_or(T fallback) const& { return ok() ? value_ : std::move(fallback); }
  T value_or(T fallback) && { return ok() ? std::move(value_) : std::move(fallback); }

 private:
  FileStatus status_;
  T value_{};
};

// Who may read a file the system creates.  The permission bits given are
// narrowed further by the process's umask.
enum class FileMode {
  kShared,     // rw-r--r--: settings, logs, exports
  kOwnerOnly,  // rw-------: credentials and registrations (accounts, registry, the user's store)
  kProgram,    // rwxr-xr-x: programs put in place to be started
};

enum class FileKind { kMissing, kFile, kFolder, kOther };

enum class LockWait { kWait, kNoWait };

// One state of a file: which file it is, its size and when it last changed.
// Two equal stamps are the same contents, for writes that replace a file
// (WriteFileAtomically gives it a new identity) and, once `settled`, for
// writes in place too.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;  // contents or status (a rename, a mode)
  // The last change is older than the file system's clock tick: a write
  // after it shows in the stamp even when it keeps the size.
  bool settled = false;

  // `settled` is what a stamp says of itself, not of the file.
  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified_ns == other.modified_ns && changed_ns == other.changed_ns;
  }
};

// How OpenForWriting treats what is already there.
enum class OpenFor {
  kAppending,    // created when missing, written at its end
  kOverwriting,  // created when missing, emptied first
  kNewFile,      // must not exist yet (EEXIST otherwise)
};

// A file open for writing.  Closing it is the caller's last step; a file
// dropped without Close is closed quietly.
class WritableFile {
 public:
  explicit WritableFile(std::filesystem::path path) : path_(std::move(path)) {}
  virtual ~WritableFile() = default;
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;

  // Writes a first part of `bytes` at the end (or at `offset`) and says how
  // many bytes it took, which may be fewer than given, as a disk does.
  virtual FileResult<std::size_t> WriteSome(std::string_view bytes) = 0;
  virtual FileResult<std::size_t> WriteSomeAt(std::uint64_t offset, std::string_view bytes) = 0;
  // Has the bytes written so far reach the disk.
  virtual FileStatus Sync() = 0;
  // Empties the file; a file open for appending is written from its start again.
  virtual FileStatus Truncate() = 0;
  virtual FileStatus Close() = 0;

  // Writes all of `bytes`, or stops at the first failure.  `written` (may
  // be null) receives how many bytes reached the file, on failure as well.
  FileStatus Append(std::string_view bytes, std::size_t* written = nullptr);
  FileStatus WriteAt(std::uint64_t offset, std::string_view bytes);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An advisory lock on a lock file, held until it is destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // ---- The primitive calls of an implementation.

  // The whole file.  With FileMode::kOwnerOnly only a regular file of this
  // user that no one else may read or write is read; a symbolic link or a
  // file open to others is refused with EACCES.
  virtual FileResult<std::string> ReadWholeFile(const std::filesystem::path& file, FileMode expected) = 0;
  // A file created with `mode` when missing.  An owner-only file that was
  // there already is made owner-only, and a symbolic link is not followed.
  virtual FileResult<std::unique_ptr<WritableFile>> OpenForWriting(const std::filesystem::path& file, FileMode mode,
                                                                   OpenFor how) = 0;
  // Moves `from` onto `to`, replacing it in one step.
  virtual FileStatus Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Removes a file or an empty folder.
  virtual FileStatus RemoveFile(const std::filesystem::path& file) = 0;
  // Creates `folder` and its missing parents; one that exists is success.
  virtual FileStatus CreateFolders(const std::filesystem::path& folder) = 0;
  virtual FileResult<std::uint64_t> FileSize(const std::filesystem::path& file) = 0;
  virtual FileResult<FileStamp> Stamp(const std::filesystem::path& file) = 0;
  // kMissing as well for a file that cannot be looked at.
  virtual FileKind KindOf(const std::filesystem::path& file) = 0;
  // A shared or an exclusive lock on `file` (created owner-only when
  // missing; its folder must exist).  With LockWait::kNoWait a lock held
  // elsewhere is not waited for: the call fails with EWOULDBLOCK.
  virtual FileResult<std::unique_ptr<FileLock>> LockFile(const std::filesystem::path& file, bool exclusive,
                                                         LockWait wait) = 0;

  // ---- Whole-file operations built on the calls above.

  // Replaces `file` with `bytes`: a temporary file beside it is written,
  // flushed to disk and renamed over it, so a reader in any process sees
  // the old contents or the new, never a part.  Missing folders are
  // created.  On failure `file` is as it was and the temporary file is gone.
  FileStatus WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, FileMode mode);
  // Appends `bytes` to `file`, creating it with `mode` (and its folders)
  // when missing.  `written` (may be null) receives how many bytes reached
  // the file, on failure as well, so a caller can keep the rest.
  FileStatus AppendToFile(const std::filesystem::path& file, std::string_view bytes, FileMode mode,
                          std::size_t* written = nullptr);

 private:
  // Opens for writing; a missing folder on the way is created and the open
  // tried again.
  FileResult<std::unique_ptr<WritableFile>> OpenCreatingFolders(const std::filesystem::path& file, FileMode mode,
                                                                OpenFor how);
};

// The operating system's files.
class RealFileSystem final : public FileSystem {
 public:
  FileResult<std::string> ReadWholeFile(const std::filesystem::path& file, FileMode expected) override;
  FileResult<std::unique_ptr<WritableFile>> OpenForWriting(const std::filesystem::path& file, FileMode mode,
                                                           OpenFor how) override;
  FileStatus Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  FileStatus RemoveFile(const std::filesystem::path& file) override;
  FileStatus CreateFolders(const std::filesystem::path& folder) override;
  FileResult<std::uint64_t> FileSize(const std::filesystem::path& file) override;
  FileResult<FileStamp> Stamp(const std::filesystem::path& file) override;
  FileKind KindOf(const std::filesystem::path& file) override;
  FileResult<std::unique_ptr<FileLock>> LockFile(const std::filesystem::path& file, bool exclusive,
                                                 LockWait wait) override;
};

// Installs the file system (not null) every part of the process uses from now
// on and returns the one it replaces.  File systems once installed are kept alive,
// so a thread still holding one is never left with a dangling reference.
std::shared_ptr<FileSystem> SetFileSystem(std::shared_ptr<FileSystem> file_system);
FileSystem& GetFileSystem();

}  // namespace winport

#endif  // WINPORT_FILE_SYSTEM_H_
