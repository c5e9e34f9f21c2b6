/*
 * Checks IsSafeRelativePath against a table of accepted and refused paths.
 */
#include "install/relative_path.h"

#include <gtest/gtest.h>

namespace bootline {
namespace {

TEST(RelativePathTest, KeepsNamesBelowTheirFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Both slashes separate parts, and .. counts only as a whole part, so ..x/y passes. a\.. is
  // refused although it climbs no higher than the folder itself.
  const Case cases[] = {
      {"", true},
      {"skin/x.bmp", true},
      {"a\\b\\c.dat", true},
      {"..x/y", true},
      {"./x", true},
      {"../x", false},
      {"../../x", false},
      {"a/../../x", false},
      {"a\\..", false},
      {"..", false},
      {"/etc/passwd", false},
      {"\\Windows\\x", false},
      {"C:\\x", false},
      {"c:x", false},
      {"file.txt:stream", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSafeRelativePath(c.name), c.safe);
  }
}

}  // namespace
}  // namespace bootline
