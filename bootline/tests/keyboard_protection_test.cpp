#include "app/keyboard_protection.h"

#include <gtest/gtest.h>

#include "winport/os/process.h"

namespace bootline {
namespace {

// Reads the stand-in's call log through a handle of its own, which keeps the
// library (and its log) loaded across the launcher's load and free.
class KeyboardProtectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = winport::LoadLibrary("kdfapi2.dll");
    ASSERT_NE(module_, nullptr) << winport::LastLoadError();
    log_ = reinterpret_cast<const char* (*)()>(winport::GetProcAddress(module_, "kdfStandInLog"));
    ASSERT_NE(log_, nullptr);
    start_ = log_();
  }
  void TearDown() override {
    if (module_ != nullptr) winport::FreeLibrary(module_);
  }
  // The calls since the test began.
  std::string Calls() const { return std::string(log_()).substr(start_.size()); }

  winport::HMODULE module_ = nullptr;
  const char* (*log_)() = nullptr;
  std::string start_;
};

TEST_F(KeyboardProtectionTest, StartsWithImageFolderAndOptionsAndCleansUp) {
  {
    KeyboardProtection protection;
    EXPECT_EQ(protection.Start("C:\\App"), 1);
    EXPECT_EQ(Calls(),
              "kdfSetImageDir C:\\App\\Image\\main\\\n"
              "kdfAutoStart 0 0 0x23010001\n"
              "kdfExOption 31\n"
              "kdfExOption 21\n");
  }
  EXPECT_TRUE(Calls().ends_with("kdfExOption 21\nkdfAutoStartClean\n")) << "destruction cleans up";
}

TEST_F(KeyboardProtectionTest, MissingLibraryFails) {
  KeyboardProtection protection("nokdf.dll");
  EXPECT_EQ(protection.Start("C:\\App"), 0);
  EXPECT_FALSE(protection.loaded());
  protection.Stop();
  EXPECT_EQ(Calls(), "");
}

}  // namespace
}  // namespace bootline
