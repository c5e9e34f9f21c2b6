// The key exchange packets, the reply handling of SessionCipher and the
// cipher, against a real key pair of the stand-in library.
#include "gateway/session_cipher.h"

#include <gtest/gtest.h>

#include "bytes.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

using testing::ToBytes;
using testing::ToText;
using namespace std::string_literals;

// Made on the first call and then shared, since generating a 2048-bit key pair is slow.
const keyseal::KeyPair& GatewayKey() {
  static const keyseal::KeyPair key = *keyseal::KeyPair::Generate(2048);
  return key;
}

// A key exchange reply: major_id carries the step, minor_id the result, 1 for success and 0 for a
// refusal. length is only what the header claims; the data is passed separately.
TrHeader KeyBlock(std::uint8_t step, std::uint8_t result, int length) {
  TrHeader tr;
  tr.kind = kTrKindKeyExchange;
  tr.major_id = step;
  tr.minor_id = result;
  tr.data_length = length;
  return tr;
}

TEST(KeyExchangePacketTest, Hello0IsTheTableByteForByte) {
  // The s suffix keeps the zero bytes inside the literal. 00041 counts what follows the 12-byte
  // packet header: 36 bytes of TR header and 5 of data, which makes 53 in all.
  const std::string expected =
      "\xFE\xFE" "MT\0\0\0" "00041"               // packet header
      "C\0\0\0\x01\0" "HELL0   "                  // kind, flags, step 1, code
      "\0\0\0\0\0\0\0\0\0\0\0\0" "\0" "\0\0\0\0"  // other header bytes
      "00005" "HELL0"s;
  EXPECT_EQ(ToText(Hello0Packet()), expected);
  EXPECT_EQ(Hello0Packet().size(), 53u);
}

TEST(KeyExchangePacketTest, Hello1CarriesTheEncipheredKey) {
  const Bytes key(256, 0xAB);
  const Bytes packet = Hello1Packet(key);
  // 12 bytes of packet header, 36 of TR header and the key. The packet's length field leaves out
  // its own 12, hence 292.
  ASSERT_EQ(packet.size(), 12u + 36 + 256);
  EXPECT_EQ(ToText(Bytes(packet.begin() + 7, packet.begin() + 12)), "00292");
  EXPECT_EQ(packet[12], 'C');
  EXPECT_EQ(packet[16], 2);
  EXPECT_EQ(packet[17], 0);
  EXPECT_EQ(ToText(Bytes(packet.begin() + 18, packet.begin() + 26)), "HELL1   ");
  EXPECT_EQ(ToText(Bytes(packet.begin() + 43, packet.begin() + 48)), "00256");
  EXPECT_EQ(Bytes(packet.begin() + 48, packet.end()), key);
}

TEST(CipherDataTest, EnciphersWithTheFixedIvAndDeciphersBack) {
  const Bytes key = ToBytes("0123456789abcdef");
  const Bytes plain = ToBytes("a logon of sixty-two bytes, or any other length");
  const std::optional<Bytes> enciphered = CipherData(1, plain, key, keyseal::Direction::kEncipher);
  ASSERT_TRUE(enciphered);
  EXPECT_EQ(enciphered->size(), 48u);  // PKCS#7 pads to whole blocks
  const ByteView iv(reinterpret_cast<const std::uint8_t*>(kCipherIv), 16);
  // The same run made directly in the library must give the same bytes. This ties CipherData to
  // kCipherIv, which the round trip alone would not.
  EXPECT_EQ(keyseal::CipherRun(1, key, iv, keyseal::Direction::kEncipher, plain), enciphered);
  EXPECT_EQ(CipherData(1, *enciphered, key, keyseal::Direction::kDecipher), plain);
  EXPECT_FALSE(CipherData(2, plain, key, keyseal::Direction::kEncipher));
  // 5 bytes are not a whole 16-byte block and cannot be deciphered.
  EXPECT_FALSE(CipherData(1, ToBytes("short"), key, keyseal::Direction::kDecipher));
}

TEST(SessionCipherTest, AKeyOfferIsAnsweredWithASessionKeyTheGatewayCanRead) {
  SessionCipher cipher;
  cipher.SetEncryption(true);
  ASSERT_TRUE(cipher.MarkHello0Sent());
  // The second call returns false, so a caller that asks first sends the hello just once.
  EXPECT_FALSE(cipher.MarkHello0Sent());
  const Bytes der = GatewayKey().PublicDer();
  const SessionCipher::Step step = cipher.OnKeyReply(KeyBlock(1, 1, static_cast<int>(der.size())), der);
  EXPECT_FALSE(step.failed);
  ASSERT_TRUE(step.send);
  const Bytes& hello1 = *step.send;
  ASSERT_GT(hello1.size(), kFirstTrDataOffset);
  // Only the private half of the key pair opens this, so success shows that the session key was
  // enciphered with the public key just offered.
  const std::optional<keyseal::Bytes> session_key =
      GatewayKey().PrivateDecrypt(ByteView(hello1).subspan(kFirstTrDataOffset));
  ASSERT_TRUE(session_key);
  ASSERT_EQ(session_key->size(), 16u);

  // Sending HELL1 does not finish the exchange; the gateway's step 2 reply does.
  EXPECT_FALSE(cipher.exchange_complete());
  cipher.OnKeyReply(KeyBlock(2, 1, 0), {});
  EXPECT_TRUE(cipher.exchange_complete());

  const Bytes plain = ToBytes("VLLOGON data");
  const std::optional<Bytes> enciphered = cipher.Encipher(plain);
  ASSERT_TRUE(enciphered);
  // The key the gateway read opens what Encipher made, so both sides hold the same one.
  EXPECT_EQ(CipherData(1, *enciphered, *session_key, keyseal::Direction::kDecipher), plain);
  EXPECT_EQ(cipher.Decipher(*enciphered), plain);
}

TEST(SessionCipherTest, TheServerKeyBufferHoldsTheOfferAndZerosAfterIt) {
  SessionCipher cipher;  // encryption off: the offer is kept, no HELL1
  const Bytes offer(140, 0x5A);
  const SessionCipher::Step step = cipher.OnKeyReply(KeyBlock(1, 1, 140), offer);
  EXPECT_FALSE(step.send);
  const auto buffer = cipher.server_key();
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    ASSERT_EQ(buffer[i], i < 140 ? 0x5A : 0) << i;
  }
}

TEST(SessionCipherTest, FailedExchangesEndTheWalkAndSwitchEncryptionOff) {
  struct Case {
    const char* name;
    TrHeader header;
    Bytes data;
  };
  // A result of 0 is a refusal. The offer of 2049 bytes is turned down without being stored, as
  // the buffer's first byte shows: still 0, where the data holds 1.
  const Case cases[] = {
      {"refused", KeyBlock(1, 0, 0), {}},
      {"offer longer than the key buffer", KeyBlock(1, 1, 2049), Bytes(2049, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionCipher cipher;
    cipher.SetEncryption(true);
    const SessionCipher::Step step = cipher.OnKeyReply(c.header, c.data);
    EXPECT_TRUE(step.failed);
    EXPECT_FALSE(step.send);
    EXPECT_EQ(step.message_box, winport::cp949(u8"암호화 키교환에 실패했습니다."));
    EXPECT_FALSE(cipher.encryption_on());
    EXPECT_EQ(cipher.server_key()[0], 0);
  }
}

TEST(SessionCipherTest, AnUnreadableKeyGivesTheShortOutputBoxAndNoHello1) {
  SessionCipher cipher;
  cipher.SetEncryption(true);
  const SessionCipher::Step step = cipher.OnKeyReply(KeyBlock(1, 1, 4), ToBytes("junk"));
  // Not counted as failed, unlike a refusal, although a box is due; with no session key agreed,
  // Encipher then gives nothing.
  EXPECT_FALSE(step.failed);
  EXPECT_FALSE(step.send);
  EXPECT_EQ(step.message_box, "IA_RSA_PublicEncrypt nOutlen is less 128");
  EXPECT_FALSE(cipher.Encipher(ToBytes("data")));
}

TEST(SessionCipherTest, AConfirmationBeforeTheExchangeDoesNotCompleteIt) {
  SessionCipher cipher;
  cipher.SetEncryption(true);
  // A step 2 reply with no key offer before it. With encryption on it completes nothing, as there
  // is no session key yet; with encryption off the same reply is enough.
  cipher.OnKeyReply(KeyBlock(2, 1, 0), {});
  EXPECT_FALSE(cipher.exchange_complete());
  EXPECT_FALSE(cipher.Encipher(ToBytes("logon")));  // no logon under an empty key

  SessionCipher plain;  // without encryption the confirmation is what the login flow waits for
  plain.OnKeyReply(KeyBlock(2, 1, 0), {});
  EXPECT_TRUE(plain.exchange_complete());
}

}  // namespace
}  // namespace bootline
