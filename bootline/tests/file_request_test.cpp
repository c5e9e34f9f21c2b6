// The file request TR's data: the zip name, its CRC field and its bound.
#include "install/file_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bytes.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

TEST(FileDownDataTest, TheZipNameIsBuiltAndBounded) {
  struct Case {
    const char* name;
    int kind;
    std::optional<std::uint32_t> crc;
    std::string file;
    std::optional<std::string> data;
  };
  const Case cases[] = {
      {"list without CRC", 0, std::nullopt, "mst.lst", "0        mst.zip"},
      {"list with CRC", 1, 0x1A2B3C4D, "Screen/Main.LST", "11A2B3C4Dscreen/main.zip"},
      {"name without a dot", 2, std::nullopt, "README", "2        readme.zip"},
      {"longest that fits", 0, std::nullopt, std::string(60, 'a') + ".lst", "0        " + std::string(60, 'a') + ".zip"},
      {"one byte too long", 0, std::nullopt, std::string(61, 'a') + ".lst", std::nullopt},
      // Trail bytes of double-byte characters in the letters' range are no
      // letters: the name keeps its characters.
      {"Korean name", 0, std::nullopt, winport::cp949(u8"갂나힣.LST"), "0        " + winport::cp949(u8"갂나힣") + ".zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> data = EncodeFileDownData(c.kind, c.crc, c.file);
    ASSERT_EQ(data.has_value(), c.data.has_value());
    if (data) {
      EXPECT_EQ(testing::ToText(*data), *c.data);
    }
  }
}

}  // namespace
}  // namespace bootline
