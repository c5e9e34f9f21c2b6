/*
 * Pins the byte layout of the trading frames and checks that PeekFrame and the body decoders read
 * back what EncodeFrame writes. PeekFrame comes first: it tells whether a whole frame has arrived
 * and hands out its kind and body. The kind then picks the decoder, since the body itself does not
 * carry it. One layout is compared with bytes written by hand, so a change made to encoder and
 * decoder alike still fails.
 */
#include "terminal/commgate/trading_frame.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(TradingFrameTest, RequestMatchesHandWrittenBytes) {
  TrRequestFrame request;
  request.request_id = 0x01020304;
  request.request_type = 'T';
  request.option1 = 1;
  request.option2 = 2;
  request.option3 = 3;
  request.window_id = 9;
  request.request_kind = 5;
  request.tr_code = "PIIO3724";
  request.texts = {"A"};
  request.body = "xy";
  // Numbers are little-endian: the id 0x01020304 goes out as 4, 3, 2, 1. Counts and text lengths
  // take four bytes each, so the body is 10 + 8 + 4 + 4 + 1 + 4 + 2 = 33 bytes and its size fits
  // the single byte filled in below.
  const std::string body = Bytes({4, 3, 2, 1, 'T', 1, 2, 3, 9, 5}) + "PIIO3724" + Bytes({1, 0, 0, 0, 1, 0, 0, 0}) +
                           "A" + Bytes({2, 0, 0, 0}) + "xy";
  const std::string expected = Bytes({'Q', 'T', 1, 0, static_cast<int>(body.size()), 0, 0, 0}) + body;
  EXPECT_EQ(EncodeFrame(request), expected);

  FrameView view;
  ASSERT_EQ(PeekFrame(expected, &view), FrameStatus::kComplete);
  EXPECT_EQ(view.kind, FrameKind::kRequest);
  EXPECT_EQ(view.frame_size, expected.size());
  EXPECT_EQ(DecodeRequestBody(view.body), request);
}

TEST(TradingFrameTest, ShortTrCodeIsZeroPaddedAndComesBackWhole) {
  TrRequestFrame request;
  request.tr_code = "JANGO";
  const std::string frame = EncodeFrame(request);
  // The code follows the header, the four-byte id and six one-byte fields, hence the 10.
  EXPECT_EQ(frame.substr(kFrameHeaderSize + 10, 8), std::string("JANGO\0\0\0", 8));
  FrameView view;
  ASSERT_EQ(PeekFrame(frame, &view), FrameStatus::kComplete);
  EXPECT_EQ(DecodeRequestBody(view.body)->tr_code, "JANGO");
}

TEST(TradingFrameTest, ReplyAndPushRoundTrip) {
  TrReplyFrame reply;
  reply.request_id = 77;
  reply.request_kind = 1;
  reply.tr_code = "pibofwng";
  reply.refused = true;
  reply.message_code = "0000";
  reply.message = "ok";
  // A text with a zero byte inside, a row without texts and a row with one empty text: they come
  // back distinct only because counts and lengths are stored.
  reply.rows = {{"a", std::string("b\0c", 3)}, {}, {""}};
  FrameView view;
  const std::string reply_bytes = EncodeFrame(reply);
  ASSERT_EQ(PeekFrame(reply_bytes, &view), FrameStatus::kComplete);
  EXPECT_EQ(view.kind, FrameKind::kReply);
  EXPECT_EQ(DecodeReplyBody(view.body), reply);

  RealPushFrame push{85, 'K', "101W3000", {{"h"}, {"0", "25010"}}};
  const std::string push_bytes = EncodeFrame(push);
  ASSERT_EQ(PeekFrame(push_bytes, &view), FrameStatus::kComplete);
  EXPECT_EQ(view.kind, FrameKind::kRealPush);
  EXPECT_EQ(DecodeRealPushBody(view.body), push);
}

TEST(TradingFrameTest, PeekTellsPartialFromForeignBytes) {
  const std::string frame = EncodeFrame(RealPushFrame{67, '0', "1234567831", {}});
  struct Case {
    const char* name;
    std::string bytes;
    FrameStatus expected;
  };
  // Three bytes are enough to refuse an unknown kind, without waiting for the rest of the header.
  // The oversize header claims 0x7F000000 bytes, which must not be answered with kNeedMore.
  const Case cases[] = {
      {"empty", "", FrameStatus::kNeedMore},
      {"magic only", "QT", FrameStatus::kNeedMore},
      {"header only", frame.substr(0, kFrameHeaderSize), FrameStatus::kNeedMore},
      {"one byte short", frame.substr(0, frame.size() - 1), FrameStatus::kNeedMore},
      {"whole", frame, FrameStatus::kComplete},
      {"whole and more", frame + "QT", FrameStatus::kComplete},
      {"wrong magic", "XT" + frame.substr(2), FrameStatus::kInvalid},
      {"unknown kind", Bytes({'Q', 'T', 9}), FrameStatus::kInvalid},
      {"oversize body", Bytes({'Q', 'T', 2, 0, 0, 0, 0, 0x7F}), FrameStatus::kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameView view;
    EXPECT_EQ(PeekFrame(c.bytes, &view), c.expected);
  }
}

TEST(TradingFrameTest, DecodersRefuseBodiesTheyCannotRead) {
  TrReplyFrame reply;
  reply.rows = {{"abc"}};
  const std::string body = EncodeFrame(reply).substr(kFrameHeaderSize);
  struct Case {
    const char* name;
    std::string body;
  };
  // The last 15 bytes are the row count (4), the text count (4), the text length (4) and "abc"
  // (3). The last case replaces them with a row count of 0x0FFFFFFF and nothing behind it.
  const Case cases[] = {
      {"empty", ""},
      {"cut in the last text", body.substr(0, body.size() - 1)},
      {"trailing byte", body + "x"},
      {"row count beyond the bytes", body.substr(0, body.size() - 15) + Bytes({0xFF, 0xFF, 0xFF, 0x0F})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeReplyBody(c.body).has_value());
    EXPECT_FALSE(DecodeRequestBody(c.body).has_value());
    EXPECT_FALSE(DecodeRealPushBody(c.body).has_value());
  }
}

}  // namespace
}  // namespace terminal
