// A file system for tests that fails where it is told to, and a scoped
// installer for it.
//
// FaultyFileSystem passes every call to the file system it wraps (the real
// one unless given another) except where a fault is set for a path.  A fault
// set for a folder holds for every file below it, so a fault on the sandbox
// root stands for the whole disk, and one on a file's folder catches the
// temporary file of an atomic write as well.  Paths are host paths: name a
// Windows path through winport::MapPath.
//
//   FillDiskAfter   n more bytes fit below the path, in all; a write that
//                   crosses the limit takes the part that fits, and the next
//                   fails with ENOSPC, as a disk that fills does.
//   ShortenWrites   every write takes at most n bytes (a short write).
//   FailRenameOnto  renaming a file onto the path fails.
//   MakeUnreadable  opening the file for reading fails.
//   MakeUnwritable  opening the file for writing fails.
//
// Faults may be set and cleared while other threads use the file system.
#ifndef WINPORT_TESTING_FAULTY_FILE_SYSTEM_H_
#define WINPORT_TESTING_FAULTY_FILE_SYSTEM_H_

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winport/os/file_system.h"

namespace winport::testing {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(std::shared_ptr<FileSystem> inner = std::make_shared<RealFileSystem>())
      : inner_(std::move(inner)), faults_(std::make_shared<Faults>()) {}

  void FillDiskAfter(const std::filesystem::path& path, std::uint64_t bytes) {
    Add({Fault::kDiskFull, path, bytes, ENOSPC});
  }
  void ShortenWrites(const std::filesystem::path& path, std::size_t bytes) {
    Add({Fault::kShortWrite, path, std::max<std::size_t>(bytes, 1), 0});
  }
  void FailRenameOnto(const std::filesystem::path& path, int error_number = EIO) {
    Add({Fault::kRename, path, 0, error_number});
  }
  void MakeUnreadable(const std::filesystem::path& path, int error_number = EACCES) {
    Add({Fault::kRead, path, 0, error_number});
  }
  void MakeUnwritable(const std::filesystem::path& path, int error_number = EACCES) {
    Add({Fault::kOpenForWriting, path, 0, error_number});
  }
  // Drops every fault; files open already write freely from now on.
  void Clear() {
    std::lock_guard<std::mutex> lock(faults_->mutex);
    faults_->rules.clear();
  }

  FileResult<std::string> ReadWholeFile(const std::filesystem::path& file, FileMode expected) override {
    if (const int error = faults_->ErrorFor(Fault::kRead, file)) return FileStatus::Error(error, "open", file);
    return inner_->ReadWholeFile(file, expected);
  }

  FileResult<std::unique_ptr<WritableFile>> OpenForWriting(const std::filesystem::path& file, FileMode mode,
                                                           OpenFor how) override {
    if (const int error = faults_->ErrorFor(Fault::kOpenForWriting, file)) {
      return FileStatus::Error(error, "open", file);
    }
    FileResult<std::unique_ptr<WritableFile>> opened = inner_->OpenForWriting(file, mode, how);
    if (!opened.ok()) return opened;
    return std::unique_ptr<WritableFile>(new FaultyWritableFile(std::move(*opened), faults_));
  }

  FileStatus Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (const int error = faults_->ErrorFor(Fault::kRename, to)) {
      return FileStatus::Error(error, "rename " + from.string() + " to", to);
    }
    return inner_->Rename(from, to);
  }

  FileStatus RemoveFile(const std::filesystem::path& file) override { return inner_->RemoveFile(file); }
  FileStatus CreateFolders(const std::filesystem::path& folder) override { return inner_->CreateFolders(folder); }
  FileResult<std::uint64_t> FileSize(const std::filesystem::path& file) override { return inner_->FileSize(file); }
  FileResult<FileStamp> Stamp(const std::filesystem::path& file) override { return inner_->Stamp(file); }
  FileKind KindOf(const std::filesystem::path& file) override { return inner_->KindOf(file); }
  FileResult<std::unique_ptr<FileLock>> LockFile(const std::filesystem::path& file, bool exclusive,
                                                 LockWait wait) override {
    return inner_->LockFile(file, exclusive, wait);
  }

 private:
  enum class Fault { kDiskFull, kShortWrite, kRename, kRead, kOpenForWriting };

  struct Rule {
    Fault fault;
    std::filesystem::path path;
    std::uint64_t amount;  // bytes left on the disk, or the most one write takes
    int error_number;
  };

  // The rules, shared with the files this file system opened.
  struct Faults {
    std::mutex mutex;
    std::vector<Rule> rules;

    // The path itself or anything below it.
    static bool Covers(const std::filesystem::path& rule, const std::filesystem::path& file) {
      std::filesystem::path top = rule.lexically_normal();
      if (!top.has_filename()) top = top.parent_path();  // a trailing separator
      const std::filesystem::path normal = file.lexically_normal();
      return std::mismatch(top.begin(), top.end(), normal.begin(), normal.end()).first == top.end();
    }

    int ErrorFor(Fault fault, const std::filesystem::path& file) {
      std::lock_guard<std::mutex> lock(mutex);
      for (const Rule& rule : rules) {
        if (rule.fault == fault && Covers(rule.path, file)) return rule.error_number;
      }
      return 0;
    }

    // Writes through `write` the part of `bytes` the rules let through.
    template <typename WriteCall>
    FileResult<std::size_t> Write(const std::filesystem::path& file, std::string_view bytes, WriteCall write) {
      std::lock_guard<std::mutex> lock(mutex);
      std::uint64_t allowed = std::numeric_limits<std::uint64_t>::max();
      for (const Rule& rule : rules) {
        if (rule.fault != Fault::kDiskFull && rule.fault != Fault::kShortWrite) continue;
        if (Covers(rule.path, file)) allowed = std::min(allowed, rule.amount);
      }
      if (allowed == 0 && !bytes.empty()) return FileStatus::Error(ENOSPC, "write", file);
      const FileResult<std::size_t> took = write(bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                                    allowed, bytes.size()))));
      if (!took.ok()) return took;
      for (Rule& rule : rules) {
        if (rule.fault == Fault::kDiskFull && Covers(rule.path, file)) rule.amount -= *took;
      }
      return took;
    }
  };

  class FaultyWritableFile final : public WritableFile {
   public:
    FaultyWritableFile(std::unique_ptr<WritableFile> inner, std::shared_ptr<Faults> faults)
        : WritableFile(inner->path()), inner_(std::move(inner)), faults_(std::move(faults)) {}

    FileResult<std::size_t> WriteSome(std::string_view bytes) override {
      return faults_->Write(path(), bytes, [&](std::string_view part) { return inner_->WriteSome(part); });
    }
    FileResult<std::size_t> WriteSomeAt(std::uint64_t offset, std::string_view bytes) override {
      return faults_->Write(path(), bytes,
                            [&](std::string_view part) { return inner_->WriteSomeAt(offset, part); });
    }
    FileStatus Sync() override { return inner_->Sync(); }
    FileStatus Truncate() override { return inner_->Truncate(); }
    FileStatus Close() override { return inner_->Close(); }

   private:
    std::unique_ptr<WritableFile> inner_;
    std::shared_ptr<Faults> faults_;
  };

  void Add(Rule rule) {
    std::lock_guard<std::mutex> lock(faults_->mutex);
    faults_->rules.push_back(std::move(rule));
  }

  std::shared_ptr<FileSystem> inner_;
  std::shared_ptr<Faults> faults_;
};

// Installs a file system for its lifetime and puts back the one before.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(std::shared_ptr<FileSystem> file_system)
      : previous_(SetFileSystem(std::move(file_system))) {}
  ~ScopedFileSystem() { SetFileSystem(previous_); }
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  std::shared_ptr<FileSystem> previous_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_FAULTY_FILE_SYSTEM_H_
