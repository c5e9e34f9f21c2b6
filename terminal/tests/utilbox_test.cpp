/*
 * Checks the text formatters, the message label, the window registry, the stored settings and two
 * fixed-layout order encodings against literal results. The formatter and encoding tests are plain
 * functions of their input. The tests built on UtilboxTest touch state that outlives a single
 * call, such as the registered label and the window names, so they check what is left once the
 * object behind it is destroyed.
 */
#include <gtest/gtest.h>

#include "terminal/utilbox/quick_order.h"
#include "terminal/utilbox/util.h"
#include "terminal/utilbox/window_registry.h"
#include "test_support.h"
#include "winport/shell/activex_control.h"
#include "winport/base/text.h"

namespace terminal {
namespace {

using namespace terminal::testing;

TEST(UtilFormatTest, PricesNumbersAndAmounts) {
  struct Case {
    const char* name;
    std::string got;
    const char* expected;
  };
  // Each result is computed while the table is built, so the loop below only compares.
  const Case cases[] = {
      {"price with sign and zeros", CUtil::FormatPrice("+0250.1"), "250.10"},
      {"price negative change sign", CUtil::FormatPrice(" -250.05 "), "250.05"},
      {"integer price", CUtil::FormatPrice("250"), "250.00"},
      {"price without digits", CUtil::FormatPrice("  "), ""},
      {"quantity as it is", CUtil::FormatNumber("1234567", -1), "1,234,567"},
      {"decimals kept", CUtil::FormatNumber("1234.5", -1), "1,234.5"},
      {"rounded to two", CUtil::FormatNumber("250.105", 2), "250.11"},
      {"rounded to none", CUtil::FormatNumber("999.6", 0), "1,000"},
      {"leading zeros", CUtil::FormatNumber("0000042", -1), "42"},
      {"zero", CUtil::FormatNumber("0", 2), "0.00"},
      {"negative amount", CUtil::FormatCurrency("-1234567"), "-1,234,567"},
      {"positive amount", CUtil::FormatCurrency("+1000"), "1,000"},
      {"no number", CUtil::FormatNumber("abc", 0), ""},
      {"pad right", CUtil::PadRight("0599", 6, '0'), "059900"},
      {"pad left", CUtil::PadLeft("42", 7, '0'), "0000042"},
      {"pad does not cut", CUtil::PadRight("12345678", 6, '0'), "12345678"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since every row fails at the same line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

class UtilboxTest : public SandboxTest {};

TEST_F(UtilboxTest, MessagesGoToTheRegisteredLabelWhileItLives) {
  RecordingWindow form{kTestWindowClass};
  auto label = std::make_unique<winport::Control>();
  ASSERT_TRUE(label->CreateChild("VQLabel", form.hwnd(), 15511));
  // The label is registered through a static object that outlives this test, hence the reset to
  // null at the end.
  CUtil::s_InstanceUtil.m_pMessageLabel = label.get();
  CUtil::DisplayMessage(winport::cp949(u8"주문이 접수되었습니다."), 0);
  EXPECT_EQ(label->text(), winport::cp949(u8"주문이 접수되었습니다."));
  label.reset();
  CUtil::DisplayMessage("after", 0);  // the label is gone: nothing happens
  CUtil::s_InstanceUtil.m_pMessageLabel = nullptr;
}

TEST_F(UtilboxTest, WindowsAreFoundByNameUntilDestroyed) {
  auto page = std::make_unique<RecordingWindow>(kTestWindowClass);
  EXPECT_EQ(FGetWindowObject("OrderLogDlg"), nullptr);
  ASSERT_EQ(FRegWindow("OrderLogDlg", page.get()), 1);
  EXPECT_EQ(FGetWindowObject("OrderLogDlg"), page.get());
  // An empty name is refused with 0, even for a live window.
  EXPECT_EQ(FRegWindow("", page.get()), 0);
  // Destroying the window must also drop its name, or the lookup would hand out a dangling
  // pointer.
  page.reset();
  EXPECT_EQ(FGetWindowObject("OrderLogDlg"), nullptr);
}

TEST_F(UtilboxTest, CommonSettingsPersist) {
  // A key that was never set reads as empty text, so this test needs a store in which nobody has
  // set it yet.
  EXPECT_EQ(CCommonData::GetCommonData("ENV_ORDER_CONFIRM"), "");
  ASSERT_EQ(CCommonData::SetCommonData("ENV_ORDER_CONFIRM", "1"), 1);
  EXPECT_EQ(CCommonData::GetCommonData("ENV_ORDER_CONFIRM"), "1");
}

TEST(JumunWndInfoTest, FieldsSitAtTheirOffsets) {
  // The fields get mostly distinct values, so that a shifted offset shows up as a wrong byte.
  tagFU_JUMUN_WND_INFO info;
  info.hWnd = 0x01020304;
  info.nKind = 14;
  info.account = "1234567831";
  info.code = "101W3000";
  info.password = "pw";
  info.nPriceType = 1;
  info.nValRadio = 1;
  info.fPrice = 250.5f;
  info.nQtyDirect = 1;
  info.nQuantity = 3;
  info.orderNo = "12345";
  const JumunWndInfoBytes bytes = EncodeJumunWndInfo(info);
  // The handle is little-endian: 0x01020304 puts 0x04 at offset 0 and 0x01 at offset 3.
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[4], 14);
  // The explicit length of 11 takes in the terminating zero after the ten digits; without it the
  // literal would end at that zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[6]), 11), std::string("1234567831\0", 11));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[17]), 8), "101W3000");
  EXPECT_EQ(bytes[26], 'p');
  EXPECT_EQ(bytes[123], 1);
  EXPECT_EQ(bytes[127], 1);
  EXPECT_EQ(bytes[131], 0x00);  // 250.5f is 0x437A8000, little-endian
  EXPECT_EQ(bytes[132], 0x80);
  EXPECT_EQ(bytes[133], 0x7A);
  EXPECT_EQ(bytes[134], 0x43);
  EXPECT_EQ(bytes[139], 3);
  EXPECT_EQ(bytes[143], '1');
  const auto back = DecodeJumunWndInfo(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->account, "1234567831");
  EXPECT_EQ(back->fPrice, 250.5f);
  EXPECT_EQ(back->orderNo, "12345");
  // A span of 175 bytes is refused as a whole, not decoded in part.
  EXPECT_FALSE(DecodeJumunWndInfo(std::span<const BYTE>(bytes.data(), 175)).has_value());
}

TEST(QuickOrderBodyTest, FixedFieldsInOrder) {
  const std::string body =
      EncodeQuickOrderBody({kQuickModify, "1234567831", "pw", "101W3000", kQuickPriceLimit, 25010, 2, 4321});
  EXPECT_EQ(body.size(), kQuickOrderBodySize);
  // Text is padded on the right with spaces and numbers on the left with zeros: 25010 becomes
  // 000025010 and quantity 2 becomes 000002. The literal is split at the field borders.
  EXPECT_EQ(body, "3" "1234567831 " "pw                      " "101W3000    " "1" "000025010" "000002" "0004321");
}

}  // namespace
}  // namespace terminal
