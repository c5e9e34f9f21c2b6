// The add-on's settings files, registry values and utilities, in a sandbox,
// through the exports as the host calls them.
#include "addon_settings.h"

#include <gtest/gtest.h>

#include "basekit/basekit.h"
#include "winport/os/ini.h"
#include "winport/os/registry.h"
#include "winport/testing/temp_sandbox.h"
#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace basekit {
namespace {

using winport::cp949;

// The tests rely on starting without settings files or registry values, because several of them
// check the defaults first.
class AddonSettingsTest : public winport::testing::TempSandboxTest {
 protected:
  // The trailing backslash belongs to the folder: folder plus "Portfolio.ini" is the path the
  // tests spell out in full.
  static constexpr char kFolder[] = "C:\\addon\\data\\";
};

TEST_F(AddonSettingsTest, ThePortfolioValueHasItsDefaultAndIsKept) {
  char value[32] = {};
  // The return value is the text's length without its zero: "100000000" has 9 characters.
  EXPECT_EQ(::LoadPortfolioValueIni(kFolder, value, sizeof value), 9);
  EXPECT_STREQ(value, "100000000");
  ::SavePortfolioValueIni(kFolder, "25000000");
  ::LoadPortfolioValueIni(kFolder, value, sizeof value);
  EXPECT_STREQ(value, "25000000");
  // Reading the file directly pins the section and key names. A save and load through the exports
  // alone would also pass if both used the same wrong name.
  EXPECT_EQ(winport::GetProfileText(cp949(u8"Portfolio설정"), cp949(u8"사용자"), "", "C:\\addon\\data\\Portfolio.ini"),
            "25000000");
}

TEST_F(AddonSettingsTest, PipitSettingsReadTheirDefaultsAndTheVolumeSwitch) {
  // No expected value is -1, so an output the export fails to write would show.
  std::int32_t out[5] = {-1, -1, -1, -1, -1};
  ::LoadPipitIni(kFolder, &out[0], &out[1], &out[2], &out[3], &out[4]);
  EXPECT_EQ(std::vector<std::int32_t>(out, out + 5), std::vector<std::int32_t>({0, 1, 1, 1000, 1}));

  const std::string file = "C:\\addon\\data\\Pipit.ini";
  const std::string section = cp949(u8"Pipit설정");
  // The keys are converted to CP949 because that is how the settings are looked up; the UTF-8
  // bytes would name other keys. The volume switch is left out here, so the threshold of 50 is
  // read under the switch's default, which is on.
  for (const auto& [key, value] : std::vector<std::pair<std::u8string, const char*>>{
           {u8"종류", "2"}, {u8"관리종목제외", "0"}, {u8"천주", "50"}, {u8"5일이평보기", "0"}}) {
    ASSERT_TRUE(winport::WritePrivateProfileString(section.c_str(), cp949(key).c_str(), value, file.c_str()));
  }
  EXPECT_EQ(LoadPipitIni(kFolder).volume_threshold, 50);
  EXPECT_EQ(LoadPipitIni(kFolder).kind, 2);
  EXPECT_FALSE(LoadPipitIni(kFolder).exclude_managed);
  EXPECT_FALSE(LoadPipitIni(kFolder).five_day_average);
  // The file still holds the threshold of 50; switching the filter off is what makes the result 0.
  ASSERT_TRUE(winport::WritePrivateProfileString(section.c_str(), cp949(u8"거래량").c_str(), "0", file.c_str()));
  EXPECT_EQ(LoadPipitIni(kFolder).volume_threshold, 0) << "the threshold is read only with the filter on";
}

TEST_F(AddonSettingsTest, TheBackgroundColourRoundTrips) {
  EXPECT_EQ(::GetBackGroundColor(kFolder), 0);
  ::SetBackColor(kFolder, 0x00FFEEDD);
  EXPECT_EQ(::GetBackGroundColor(kFolder), 0x00FFEEDD);
  // The fallback of -1 differs from the colour, so a value stored under another key or file would
  // fail here.
  EXPECT_EQ(winport::GetPrivateProfileInt(cp949(u8"Pipit설정").c_str(), "BKColor", -1, "C:\\addon\\data\\BKColor.ini"),
            0x00FFEEDDu);
}

TEST_F(AddonSettingsTest, RegistryValuesLiveUnderTheAddonsKey) {
  char value[32] = {};
  ::GetRegValue1("Chart", "Theme", "dark", value, sizeof value);
  EXPECT_STREQ(value, "dark");
  winport::HKEY key = nullptr;
  // Only a read has happened so far, so opening the key proves that the read created it.
  EXPECT_EQ(winport::RegOpenKeyEx(winport::HKEY_CURRENT_USER, "PloverSearchVelcor\\Chart", 0, winport::KEY_READ, &key),
            0)
      << "a read leaves the empty keys behind";
  winport::RegCloseKey(key);

  ::SetRegValue1("Chart", "Theme", "light");
  ::GetRegValue1("Chart", "Theme", "dark", value, sizeof value);
  EXPECT_STREQ(value, "light");
  // This reads the value by its full path, independently of the add-on's own reader.
  EXPECT_EQ(winport::RegReadText(winport::HKEY_CURRENT_USER, "PloverSearchVelcor\\Chart", "Theme"), std::optional<std::string>("light"));
  ::SetRegValue1("Chart", "Theme", "");
  EXPECT_EQ(basekit::GetRegValue1("Chart", "Theme", "dark"), "dark") << "an empty value gives the default";

  ASSERT_TRUE(winport::RegWriteDword(winport::HKEY_CURRENT_USER, "PloverSearchVelcor\\Chart", "Width", 7));
  // A number stored where text is expected raises the exception; it is neither converted to "7"
  // nor replaced by the default "1".
  EXPECT_THROW(basekit::GetRegValue1("Chart", "Width", "1"), winport::VclException);
}

// Day 0 is 30 December 1899, so 1 January 1900 is day 2. 1 January 2004 is day 37987, and 19
// February, 49 days later, is 38036. By that count 18991231 would be day 1, yet the answer is -1.
TEST(ChangeDate, CountsDaysFromTheEndOf1899) {
  struct Case {
    std::int32_t date;
    std::int32_t days;
  };
  for (const Case& c : std::vector<Case>{{19000101, 2}, {20040219, 38036}, {21000001, -1}, {18991231, -1}}) {
    EXPECT_EQ(::ChangeDate(c.date), c.days) << c.date;
  }
  // An impossible day or month is the conversion error; the export answers -1.
  EXPECT_THROW(basekit::ChangeDate(19000000), winport::VclException);
  EXPECT_EQ(::ChangeDate(19000000), -1);
  EXPECT_THROW(basekit::ChangeDate(20041301), winport::VclException);
}

}  // namespace
}  // namespace basekit
