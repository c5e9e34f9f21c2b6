/*
 * Pins down the byte layout of the login record by comparing a sample record with the same content
 * written out by hand. Encoding and decoding are each checked against those bytes, so a mistake
 * shared by both would still show.
 */
#include "bootline/login_record.h"

#include <gtest/gtest.h>

#include "bytes.h"

namespace bootline {
namespace {

using testing::ToBytes;
using testing::ToText;
using namespace std::string_literals;

LoginShareRecord SampleRecord() {
  LoginShareRecord record;
  record.cUseOrderCert = '1';
  record.cUserType = 1;
  record.cSyncServerTime = 1;
  record.szUserId = "quser01";
  record.szPassword = "pw345678";  // exactly the field's width
  record.szCertPassword = "certpass";
  record.hLoginWnd = 0x00010203;
  record.nRestartCount = 2;
  record.nScrambled = 0;
  return record;
}

// The same record written out by hand, field by field.
const std::string kSampleBytes =
    "1\x01\x01"
    "quser01\0\0\0\0\0"s
    "pw345678"
    "certpass" + std::string(22, '\0') +
    "\x03\x02\x01\x00"s
    "\x02\x00\x00\x00"s
    "\x00\x00\x00\x00"s;

TEST(LoginRecordTest, EncodesEveryFieldAtItsOffset) {
  // The fields add up to 65 bytes: three single bytes, text of 12, 8 and 30 bytes, and three
  // four-byte integers with the low byte first.
  ASSERT_EQ(kSampleBytes.size(), kLoginRecordSize);
  EXPECT_EQ(ToText(EncodeLoginRecord(SampleRecord())), kSampleBytes);
}

TEST(LoginRecordTest, APasswordOfEightBytesStopsAtItsField) {
  const auto record = DecodeLoginRecord(ToBytes(kSampleBytes));
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, SampleRecord());
  EXPECT_EQ(record->szPassword, "pw345678");  // nothing of the certificate password behind it
}

// Text may fill its field completely, with no room kept for a closing zero: 12, 8 and 30
// characters survive.
TEST(LoginRecordTest, CredentialsLongerThanTheirFieldsAreCut) {
  LoginShareRecord record;
  record.szUserId = "abcdefghijklmnop";
  record.szPassword = "123456789";
  record.szCertPassword = std::string(40, 'c');
  record.nRestartCount = -1;
  const auto decoded = DecodeLoginRecord(EncodeLoginRecord(record));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->szUserId, "abcdefghijkl");
  EXPECT_EQ(decoded->szPassword, "12345678");
  EXPECT_EQ(decoded->szCertPassword, std::string(30, 'c'));
  EXPECT_EQ(decoded->nRestartCount, -1);
  EXPECT_EQ(decoded->cUserType, 0);  // the byte 0, not the digit
}

TEST(LoginRecordTest, FewerThan65BytesAreNoRecord) {
  // One byte short of a full record gives no value at all, not a partly filled one.
  EXPECT_FALSE(DecodeLoginRecord(ToBytes(kSampleBytes.substr(0, 64))));
}

}  // namespace
}  // namespace bootline
