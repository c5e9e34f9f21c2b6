/*
 * Checks a scrambler that turns each byte of a text into two, in place, and back, using a six-byte
 * key over and over. A byte and its key byte are added as signed values. A sum below 128 is
 * written as itself and 0x7F, a larger one as 0x7F and the sum less 77; the sum 61 has a pair of
 * its own. 204 - 77 is 127, so the sum 204 gets the pair of 127 and is lost on the way back.
 */
#include "app/scramble.h"

#include <gtest/gtest.h>

#include "sandbox.h"
#include "winport/os/ini.h"

namespace bootline {
namespace {

using namespace std::string_literals;

// 'h' is 104: the first key character for the sums below.
constexpr std::string_view kKey = "hABCDE";

TEST(ScrambleTest, HandWrittenPairs) {
  struct Case {
    const char* name;
    std::string plain;
    std::string scrambled;
  };
  // For A, 65 + 104 = 169 and 169 - 77 = 92, the backslash. In the last row the second key byte
  // gives 65 + 65 - 77 = 53, the digit 5. 0xD5 counts as -43, which makes the sum 61.
  const Case cases[] = {
      {"empty", "", ""},
      {"sum 61 gives 7D 7D", "\xD5", "\x7D\x7D"},
      {"sum 127 gives 7F 7F", "\x17", "\x7F\x7F"},
      {"sum below 128", "\x01", "i\x7F"},
      {"sum of 128 and more", "A", "\x7F\\"},
      {"seventh byte uses the first key character again", "AAAAAAA",
       "\x7F\\" "\x7F" "5" "\x7F" "6" "\x7F" "7" "\x7F" "8" "\x7F" "9" "\x7F\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.plain;
    EXPECT_EQ(ScrambleText(text, kKey), 1);
    EXPECT_EQ(text, c.scrambled);
    EXPECT_EQ(UnscrambleText(text, kKey), 1);
    EXPECT_EQ(text, c.plain);
  }
}

TEST(ScrambleTest, ASumOf204DecodesAsTheSumOf127) {
  std::string text = "d";  // 100 + 104 = 204
  ScrambleText(text, kKey);
  EXPECT_EQ(text, "\x7F\x7F");
  UnscrambleText(text, kKey);
  EXPECT_EQ(text, std::string(1, 'd' - 77));
}

TEST(ScrambleTest, EveryOtherByteRoundTrips) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (std::string_view key : {kKey, kDefaultScrambleKey}) {
    SCOPED_TRACE(std::string(key));
    for (std::size_t i = 0; i < all.size(); ++i) {
      // Grows by one byte a round, and only the newest byte is checked, against the key byte for
      // its position.
      std::string text = all.substr(0, i + 1);
      ScrambleText(text, key);
      ASSERT_EQ(text.size(), 2 * (i + 1));
      UnscrambleText(text, key);
      const int sum = static_cast<signed char>(all[i]) + static_cast<signed char>(key[i % 6]);
      if (sum != 204) {
        EXPECT_EQ(text[i], all[i]) << "byte " << i;
      }
    }
  }
}

TEST(ScrambleTest, AnOddLastByteIsDropped) {
  std::string text = "i\x7F" "Z"s;
  UnscrambleText(text, kKey);
  EXPECT_EQ(text, "\x01");
}

class ScrambleKeyTest : public testing::SandboxTest {};

TEST_F(ScrambleKeyTest, TheKeyIsASettingWithTheBuiltInDefault) {
  const std::string ini = "C:\\Quillon\\System\\Comms.ini";
  EXPECT_EQ(ScrambleKeyFromSettings(ini), kDefaultScrambleKey);
  ASSERT_TRUE(winport::WritePrivateProfileString("STARTER", "SCRAMBLE_KEY", "zyxwvu", ini.c_str()));
  // The same call now gives the new value, so the key is read from the file again and not
  // remembered.
  EXPECT_EQ(ScrambleKeyFromSettings(ini), "zyxwvu");
}

TEST(ScrambleKeyRuleTest, AKeyThatIsNotSixBytesFallsBackToTheDefault) {
  std::string with_short_key = "secret";
  std::string with_default = "secret";
  ScrambleText(with_short_key, "abc");
  ScrambleText(with_default);
  EXPECT_EQ(with_short_key, with_default);
}

}  // namespace
}  // namespace bootline
