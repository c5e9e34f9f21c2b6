// The fixture of the tests that drive the screen's pages alone: a sandbox
// with the terminal's run-time path, the user's firm and id, the data store
// open on a real file, a scripted responder and a window to parent the pages.
// TearDown closes the store and clears the firm, id and settings again.
#ifndef TRADEPILOT_TESTS_PAGE_FIXTURE_H_
#define TRADEPILOT_TESTS_PAGE_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "terminal/linkboard/linkboard.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/testing/recording_window.h"
#include "winport/testing/scoped_responder.h"
#include "winport/testing/temp_sandbox.h"

namespace tradepilot::testing {

inline constexpr const char* kSecurities = "Velcor";
inline constexpr const char* kUser = "trader01";

class PageTest : public winport::testing::TempSandboxTest {
 public:
  void SetUp() override {
    TempSandboxTest::SetUp();
    std::filesystem::create_directories(root() / "C" / "Terminal");
    terminal::SetRunTimePath("C:\\Terminal");
    terminal::CConfigData::Instance().SetSecurities(kSecurities);
    terminal::CConfigData::Instance().SetUserId(kUser);
    OpenStore();
    ASSERT_TRUE(parent_.CreateTopLevel());
  }

  void TearDown() override {
    terminal::CUserDataMng::DestroyInstance();
    terminal::CConfigData::Instance().ResetSettings();
    terminal::CConfigData::Instance().SetSecurities("");
    terminal::CConfigData::Instance().SetUserId("");
    TempSandboxTest::TearDown();
  }

  // Opens the store and reads its strategies, as the screen does at start.
  static void OpenStore() {
    ASSERT_EQ(terminal::CUserDataMng::Instance().Init("TSAutoOrder_QZ"), 1);
    ASSERT_EQ(terminal::CUserDataMng::Instance().LoadStrategyList(kSecurities, kUser), 1);
  }

  // Closes and opens the store again: what the next start of the screen reads.
  static void ReopenStore() {
    terminal::CUserDataMng::DestroyInstance();
    terminal::CConfigData::Instance().ResetSettings();
    OpenStore();
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : responder_->boxes()) texts.push_back(box.text);
    return texts;
  }

  winport::testing::ScopedResponder responder_;
  winport::testing::RecordingWindow parent_;
};

}  // namespace tradepilot::testing

#endif  // TRADEPILOT_TESTS_PAGE_FIXTURE_H_
