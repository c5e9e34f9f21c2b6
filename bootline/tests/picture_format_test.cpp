/*
 * Checks how FormatPicture fits a number into a picture: Z blanks a leading zero, 9 prints it, and
 * a comma left of the first digit becomes a space. Digits that do not fit are lost from the left,
 * so 123456789 becomes 23,456,789.
 */
#include "app/picture_format.h"

#include <gtest/gtest.h>

namespace bootline {
namespace {

TEST(FormatPictureTest, PlacesDigitsFromTheRight) {
  struct Case {
    const char* picture;
    const char* number;
    const char* expected;
  };
  const Case cases[] = {
      {"Z,ZZ9", "5", "    5"},
      {"Z,ZZ9", "1234", "1,234"},
      {"Z,ZZ9", "234", "  234"},
      {"Z,ZZ9", "0", "    0"},
      {"Z,ZZ9", "-12", "  -12"},
      {"Z,ZZ9", "-1234", "1,234"},  // no room left for the sign
      {"ZZ,ZZZ,ZZ9", "1234", "     1,234"},
      {"ZZ,ZZZ,ZZ9", "123456789", "23,456,789"},
      {"ZZ,ZZZ", "0", "      "},
      {"9,999", "12", "0,012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.number);
    EXPECT_EQ(FormatPicture(c.picture, c.number), c.expected);
  }
}

}  // namespace
}  // namespace bootline
