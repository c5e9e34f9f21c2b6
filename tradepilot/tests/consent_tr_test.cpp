// The consent TR's descriptor against the request table, byte by byte, and
// the reading of its reply.
#include "consent_tr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tradepilot {
namespace {

// The descriptor is compared field by field, and the fixed-width character arrays are read with an
// explicit length, so the test does not rely on a terminating zero in them.
TEST(ConsentTrTest, DescriptorHasTheTablesValues) {
  const auto info = BuildConsentRequest(0x1234, 17, "trader01", "01");
  EXPECT_EQ(info->request_type, 'T');
  EXPECT_EQ(info->option1, 0);
  EXPECT_EQ(info->option2, 1);
  EXPECT_EQ(info->option3, 0);
  EXPECT_EQ(info->window_id, 17);
  EXPECT_EQ(info->request_kind, 5);
  EXPECT_EQ(std::string(info->tr_code, 8), "PIIO3724");
  EXPECT_EQ(info->zero, 0);
  EXPECT_EQ(std::string(info->screen_no, 6), "059900");
  EXPECT_EQ(std::string(info->screen_no2, 6), "059900");
  EXPECT_EQ(info->param1, 30);
  EXPECT_EQ(info->param2, 1);
  EXPECT_EQ(info->reply_windows, std::vector<winport::HWND>{0x1234});
  EXPECT_EQ(info->list2, std::vector<std::int16_t>{0});
  EXPECT_EQ(info->list3, std::vector<std::int16_t>{0});
  EXPECT_TRUE(info->texts.empty());
  // The extra parentheses keep the comma inside the braces from splitting the macro's argument in
  // two.
  EXPECT_EQ(info->list5, (std::vector<std::int16_t>{1, 1}));
  // Eight id bytes, the constant 5 and two media bytes make 8 + 1 + 2 = 11; the terminating zero
  // is not counted.
  EXPECT_EQ(info->body_length, 11u);
  ASSERT_EQ(info->body.size(), 11u);
  EXPECT_EQ(info->body.c_str()[11], '\0');  // twelve bytes with the terminating zero
  EXPECT_EQ(std::memcmp(info->body.data(), "trader015" "01", 11), 0);
}

TEST(ConsentTrTest, BodyFieldsAreCutAndBlankFilled) {
  struct Case {
    const char* name;
    const char* user_id;
    const char* media;
    const char* body;
  };
  // Every body is 11 characters whatever the input. The id "kim" gets five blanks, then 5, then
  // "1" and one blank; "averylonguserid" keeps only "averylon".
  static const Case kCases[] = {
      {"exact widths", "abcdefgh", "02", "abcdefgh502"},
      {"short id and media", "kim", "1", "kim     51 "},
      {"long id and media", "averylonguserid", "123", "averylon512"},
      {"empty", "", "", "        5  "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildConsentBody(c.user_id, c.media), c.body);
  }
}

// No rows, a row without fields and an empty first field all give nullopt, so each level must be
// checked before a character is taken.
TEST(ConsentTrTest, FlagIsTheFirstCharacterOfTheFirstField) {
  terminal::TR_REPLY_INFO reply;
  EXPECT_EQ(ConsentFlag(reply), std::nullopt);
  reply.rows = {{}};
  EXPECT_EQ(ConsentFlag(reply), std::nullopt);
  reply.rows = {{""}};
  EXPECT_EQ(ConsentFlag(reply), std::nullopt);
  reply.rows = {{"1rest", "0"}};
  EXPECT_EQ(ConsentFlag(reply), '1');
  reply.rows = {{"0"}};
  EXPECT_EQ(ConsentFlag(reply), '0');
}

}  // namespace
}  // namespace tradepilot
