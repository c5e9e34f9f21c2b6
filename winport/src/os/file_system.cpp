// FileStatus, the whole-file operations every FileSystem shares, and the
// installed file system.
#include "winport/os/file_system.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

namespace winport {

namespace fs = std::filesystem;

namespace {

// Bounds the search for an unused temporary name; when every try collides, WriteFileAtomically
// returns the last EEXIST error.
constexpr int kTempNameAttempts = 100;

// Six random letters and digits.
std::string RandomSuffix() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // One generator for each thread, so drawing a suffix needs no lock.
  thread_local std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive. The array holds 62 characters and a terminating zero, so sizeof is
  // 63 and the last index is 61, the '9'.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string suffix(6, '\0');
  for (char& c : suffix) c = kAlphabet[pick(random)];
  return suffix;
}

// Entries are never removed from `all`, so a reference from GetFileSystem stays valid after
// another file system is installed. The mutex guards the list, while `current` is atomic because
// GetFileSystem reads it without the lock.
struct FileSystemHolder {
  std::mutex mutex;
  std::vector<std::shared_ptr<FileSystem>> all;  // every file system ever installed
  std::atomic<FileSystem*> current{nullptr};

  FileSystemHolder() {
    all.push_back(std::make_shared<RealFileSystem>());
    current = all.back().get();
  }
};

FileSystemHolder& Holder() {
  // Never deleted, so file calls made from static destructors at exit still find it.
  static FileSystemHolder* holder = new FileSystemHolder;
  return *holder;
}

}  // namespace

FileStatus FileStatus::Error(int error_number, std::string_view operation, const fs::path& file,
                             std::string_view reason) {
  FileStatus status;
  // An error built without a number, such as from an errno that was left at zero, is stored as
  // EIO.
  status.error_number_ = error_number != 0 ? error_number : EIO;
  status.message_ = std::string(operation) + " " + file.string() + ": " +
                    (reason.empty() ? std::generic_category().message(status.error_number_) : std::string(reason));
  return status;
}

// WriteSome may take only part of the bytes, so this repeats with the rest: of 10 bytes, a first
// write of 4 leaves a second call with 6. After a failure `written` still tells how many went in
// before it.
FileStatus WritableFile::Append(std::string_view bytes, std::size_t* written) {
  std::size_t done = 0;
  FileStatus status;
  while (done < bytes.size()) {
    const FileResult<std::size_t> took = WriteSome(bytes.substr(done));
    if (!took.ok()) {
      status = took.status();
      break;
    }
    if (*took == 0) {  // no progress and no reason: stop rather than spin
      status = FileStatus::Error(EIO, "write", path_, "nothing was written");
      break;
    }
    done += *took;
  }
  if (written != nullptr) *written = done;
  return status;
}

// Offset and bytes advance together, so each retry continues where the last piece ended. Pieces
// written before a failure stay in the file, and the caller is not told how many.
FileStatus WritableFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const FileResult<std::size_t> took = WriteSomeAt(offset, bytes);
    if (!took.ok()) return took.status();
    if (*took == 0) return FileStatus::Error(EIO, "write", path_, "nothing was written");
    offset += *took;
    bytes.remove_prefix(*took);
  }
  return FileStatus();
}

FileResult<std::unique_ptr<WritableFile>> FileSystem::OpenCreatingFolders(const fs::path& file, FileMode mode,
                                                                          OpenFor how) {
  FileResult<std::unique_ptr<WritableFile>> opened = OpenForWriting(file, mode, how);
  // Folders are made only after an open reports that something is missing; other errors go back as
  // they are. The second open below is final, so its failure is returned without another try.
  if (opened.ok() || !opened.status().not_found() || !file.has_parent_path()) return opened;
  const FileStatus folders = CreateFolders(file.parent_path());
  if (!folders.ok()) return folders;
  return OpenForWriting(file, mode, how);
}

// The bytes go to a new file in the same folder, which then replaces the target by a rename. Until
// that last step the old contents are untouched, and a failure in any step before it leaves them
// in place.
FileStatus FileSystem::WriteFileAtomically(const fs::path& file, std::string_view bytes, FileMode mode) {
  fs::path temporary;
  // Starting from EEXIST lets the loop below make its first attempt; any error other than EEXIST
  // ends it.
  FileResult<std::unique_ptr<WritableFile>> out = FileStatus::Error(EEXIST, "create a temporary file for", file);
  for (int attempt = 0; attempt < kTempNameAttempts && !out.ok() && out.status().error_number() == EEXIST;
       ++attempt) {
    temporary = file;
    temporary += "." + RandomSuffix();
    out = OpenCreatingFolders(temporary, mode, OpenFor::kNewFile);
  }
  if (!out.ok()) return out.status();

  FileStatus status = (*out)->Append(bytes);
  // The bytes are synced before the rename, so that the new name does not come to stand for
  // contents that are not stored yet.
  if (status.ok()) status = (*out)->Sync();
  // Close runs even after a failed write, and its own failure counts only when nothing failed
  // earlier.
  const FileStatus closed = (*out)->Close();
  if (status.ok()) status = closed;
  if (status.ok()) status = Rename(temporary, file);
  if (!status.ok()) RemoveFile(temporary);  // the failure to report is the first one
  return status;
}

// Unlike WriteFileAtomically, this writes straight into the target and does not sync, so a failed
// append can leave part of the bytes at its end.
FileStatus FileSystem::AppendToFile(const fs::path& file, std::string_view bytes, FileMode mode,
                                    std::size_t* written) {
  if (written != nullptr) *written = 0;
  FileResult<std::unique_ptr<WritableFile>> out = OpenCreatingFolders(file, mode, OpenFor::kAppending);
  if (!out.ok()) return out.status();
  const FileStatus status = (*out)->Append(bytes, written);
  const FileStatus closed = (*out)->Close();
  return status.ok() ? closed : status;
}

std::shared_ptr<FileSystem> SetFileSystem(std::shared_ptr<FileSystem> file_system) {
  FileSystemHolder& holder = Holder();
  std::lock_guard<std::mutex> guard(holder.mutex);
  std::shared_ptr<FileSystem> previous;
  // `current` is a bare pointer, so the owning pointer to hand back is looked up in the list.
  for (const auto& installed : holder.all) {
    if (installed.get() == holder.current.load()) previous = installed;
  }
  // Installing a file system again, for example putting back the previous one, adds no second
  // entry.
  if (std::find(holder.all.begin(), holder.all.end(), file_system) == holder.all.end()) {
    holder.all.push_back(file_system);
  }
  holder.current = file_system.get();
  return previous;
}

FileSystem& GetFileSystem() { return *Holder().current.load(); }

}  // namespace winport
