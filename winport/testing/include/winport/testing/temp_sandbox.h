// A fixture that gives each test its own empty sandbox root in a temporary
// folder, with drive C: present and current, and removes it afterwards.
#ifndef WINPORT_TESTING_TEMP_SANDBOX_H_
#define WINPORT_TESTING_TEMP_SANDBOX_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "winport/path.h"

namespace winport::testing {

// A new empty folder under the system's temporary folder ("" on failure).
inline std::filesystem::path MakeTempFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "winport.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return {};
  return folder;
}

class TempSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder();
    ASSERT_FALSE(root_.empty());
    SetSandboxRoot(root_);
    std::filesystem::create_directories(root_ / "C");
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  }

  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  const std::filesystem::path& root() const { return root_; }

  // Writes a host file below the root, creating its folders.
  void WriteHostFile(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }

  // The bytes of a host file below the root ("" when it is missing).
  std::string ReadHostFile(const std::filesystem::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path root_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_TEMP_SANDBOX_H_
