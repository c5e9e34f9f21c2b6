// Sandboxes for tests: an empty sandbox root in a temporary folder, with drive
// C: present and current.
//
// ScopedSandbox sets such a root when it is made; when it dies it puts back
// the root and the current folder that were set before and removes its
// folder.  TempSandboxTest gives each test one: it is made before anything of
// the fixture and goes after everything of it, so what the fixture's members
// write while they start or end stays inside it.  Make and destroy a sandbox
// on the test's thread.
#ifndef WINPORT_TESTING_TEMP_SANDBOX_H_
#define WINPORT_TESTING_TEMP_SANDBOX_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "winport/os/path.h"

namespace winport::testing {

// A new empty folder under the system's temporary folder ("" on failure).
inline std::filesystem::path MakeTempFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "winport.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return {};
  return folder;
}

class ScopedSandbox {
 public:
  ScopedSandbox() : previous_root_(SandboxRoot()), previous_current_(GetCurrentDirectory()), root_(MakeTempFolder()) {
    if (root_.empty()) return;
    SetSandboxRoot(root_);
    std::error_code error;
    std::filesystem::create_directories(root_ / "C", error);
    SetCurrentDirectory("C:\\");
  }
  ~ScopedSandbox() {
    if (root_.empty()) return;
    SetSandboxRoot(previous_root_);
    SetCurrentDirectory(previous_current_);  // stays as it is when that folder has gone
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }
  ScopedSandbox(const ScopedSandbox&) = delete;
  ScopedSandbox& operator=(const ScopedSandbox&) = delete;

  // False when no temporary folder could be made; the root is then unchanged.
  bool ok() const { return !root_.empty(); }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path previous_root_;
  std::string previous_current_;
  std::filesystem::path root_;
};

class TempSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_.ok()) << "no temporary folder for the sandbox"; }

  const std::filesystem::path& root() const { return sandbox_.root(); }

  // Writes a host file below the root, creating its folders.
  void WriteHostFile(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path file = root() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The bytes of a host file below the root ("" when it is missing).
  std::string ReadHostFile(const std::filesystem::path& relative) const {
    std::ifstream in(root() / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  ScopedSandbox sandbox_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_TEMP_SANDBOX_H_
