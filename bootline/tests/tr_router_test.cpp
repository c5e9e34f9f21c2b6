// The request router on one thread: a login window that hands UM_TRSEND and
// WM_COPYDATA to the router, requesting windows that record what they get,
// and a sender that keeps the bytes instead of a socket.
#include "gateway/tr_router.h"

#include <gtest/gtest.h>

#include "bytes.h"
#include "gateway/logon.h"
#include "winport/testing/recording_window.h"
#include "winport/base/text.h"

namespace bootline {
namespace {

using testing::ToBytes;
using testing::ToText;
using winport::testing::RecordingWindow;
using namespace std::string_literals;

// What a requesting window was sent, in order, with copies of the records.
// With a router it also routes the WM_COPYDATA it gets, as the login window
// does for its own requests.
struct Requester {
  // The handler captures this, so a Requester must stay where it was built: copying or moving it
  // would leave the handler writing to the old object. It is set after the window is created, so
  // messages sent during creation do not reach it.
  explicit Requester(TrRouter* router = nullptr) {
    window.CreateTopLevel();
    window.handler = [this, router](winport::UINT message, winport::WPARAM, winport::LPARAM lParam)
        -> std::optional<winport::LRESULT> {
      if (message == winport::WM_COPYDATA && router != nullptr) {
        return router->OnCopyData(*reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam));
      }
      if (message == UM_TRSENDING) order.push_back("sending");
      if (message == UM_TRMSG) {
        const auto& info = *reinterpret_cast<const TrMsgInfo*>(lParam);
        order.push_back("msg " + std::string(1, info.kind) + " " + info.text);
      }
      // Keeps only the first field of the first record, so a reply must bring at least one record
      // with one field.
      if (message == UM_TRDATA) order.push_back("data " + reinterpret_cast<const TrReplyInfo*>(lParam)->records[0][0]);
      if (message == UM_TRDONE) order.push_back("done");
      return std::nullopt;
    };
  }
  RecordingWindow window;
  std::vector<std::string> order;
};

class TrRouterTest : public ::testing::Test {
 protected:
  // Wires the router up the way the launcher needs it: the login window passes requests and
  // replies in, and the sender takes the finished bytes out. Everything runs through SendMessage
  // on this thread, so a test sees all effects as soon as a call returns.
  void SetUp() override {
    login_.CreateTopLevel();
    login_.handler = [this](winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam)
        -> std::optional<winport::LRESULT> {
      if (message == UM_TRSEND) return router_.OnTrSend(wParam, *reinterpret_cast<const TrSendRecord*>(lParam));
      if (message == winport::WM_COPYDATA) {
        return router_.OnCopyData(*reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam));
      }
      return std::nullopt;
    };
    router_.SetLoginWindow(login_.hwnd());
    router_.SetSender([this](ByteView bytes) {
      sent_.emplace_back(bytes.begin(), bytes.end());
      // Reporting the full size tells the router that the whole packet was sent.
      return static_cast<int>(bytes.size());
    });
    router_.SetReadyToSend(true);
  }

  // Describes a single block, so each of the five per-block lists holds one entry. A record size
  // of 4 makes a reply such as "AAAA" exactly one record. Requests that are pending together need
  // different major ids for Reply to tell them apart.
  static TrRequest Request(std::uint8_t major, winport::HWND block_window) {
    TrRequest request;
    request.kind = 'Q';
    request.major_id = major;
    request.SetCode("QUERY");
    request.time_out = 500;
    request.block_windows = {block_window};
    request.count_digits = {0};
    request.fixed_counts = {0};
    request.block_values = {0};
    request.record_sizes = {4};
    request.data = ToBytes("ask");
    return request;
  }

  // Plays a gateway reply: header and data go in one buffer to the login window, which passes it
  // to the router. The data length in the header covers only the data, while cbData covers both.
  // The buffer is a local, which suffices because SendMessage returns only after the block was
  // handled.
  void Reply(std::uint8_t major, const std::string& data) {
    TrHeader tr;
    tr.kind = 'Q';
    tr.major_id = major;
    tr.data_length = static_cast<int>(data.size());
    const auto header = EncodeTrHeader(tr);
    const std::string reply = std::string(header.begin(), header.end()) + data;
    winport::COPYDATASTRUCT block;
    block.dwData = 0;
    block.cbData = static_cast<winport::DWORD>(reply.size());
    block.lpData = reply.data();
    winport::SendMessage(login_.hwnd(), winport::WM_COPYDATA, 0, reinterpret_cast<winport::LPARAM>(&block));
  }

  CRequestDataObList requests_;
  CommsDebugLink debug_;
  SessionCipher cipher_;
  // Built from the three members above it, so it must stay below them: members are initialised in
  // the order of declaration and destroyed in reverse.
  TrRouter router_{requests_, debug_, cipher_};
  RecordingWindow login_;
  std::vector<Bytes> sent_;
};

TEST_F(TrRouterTest, TheLogonRequestIsTheTableByteForByte) {
  LogonFields fields{"hong01", "pw123456", 0, false, "127.0.0.1", "0a1b2c3d4e5f"};
  const Bytes packet = EncodeTrRequestPacket({LogonRequest(login_.hwnd(), fields)}, false, false);
  // The s suffix keeps the zero bytes, at which a plain C string would end. The pieces are split
  // on purpose: "\0" joined with "00098" in one literal would be read as the octal escape \000
  // followed by 098. The request header is 6 + 8 + 12 + 1 + 4 + 5 = 36 bytes, and the data 30 + 16
  // + 16 = 62.
  const std::string expected =
      "\xFE\xFE" "MT\0\0\0" "00098"s +                       // packet header: 36 + 62
      "L\x0F\0\0\x1F\x01" "VLLOGON "s + std::string(12, ' ') + // kind, flags, id 31/1, code, blanks
      "\0" "\0\0\0\0" "00062"s +                               // byte 26, zeros, data length
      "hong01      " "pw123456 " "0" "1" "     " "1" "1"        // id, password, type, '1', blanks, '1', '1'
      "127.0.0.1       " "0a1b2c3d4e5f    ";                   // IP, MAC
  EXPECT_EQ(ToText(packet), expected);

  // Seventeen characters for a field of twelve: the rest is cut off, so the fields behind it keep
  // their offsets.
  fields.user_id = "averylongidentity";
  fields.mock_investment = true;
  const Bytes data = EncodeLogonData(fields);
  EXPECT_EQ(ToText(data).substr(0, 12), "averylongide");
  // Byte 29 is the last before the IP address: 12 for the id, 9 for the password, then 1 + 1 + 5 +
  // 1. It was '1' in the packet above and turns to 'V' for mock investment.
  EXPECT_EQ(data[29], 'V');
}

TEST_F(TrRouterTest, RepliesOfTwoWindowsGoToTheirOwnWindows) {
  Requester first;
  Requester second;
  ASSERT_EQ(router_.PackTrRequests(first.window.hwnd(), {Request(1, first.window.hwnd())}, false, false), kTrSent);
  ASSERT_EQ(router_.PackTrRequests(second.window.hwnd(), {Request(2, second.window.hwnd())}, false, false), kTrSent);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(requests_.size(), 2u);

  // Answered in the opposite order to the sending, so a router that simply served the oldest
  // request first would fail here.
  Reply(2, "BBBB");
  Reply(1, "AAAA");
  EXPECT_EQ(first.order, (std::vector<std::string>{"sending", "data AAAA", "done"}));
  EXPECT_EQ(second.order, (std::vector<std::string>{"sending", "data BBBB", "done"}));
  EXPECT_EQ(router_.pending().size(), 0u);
  Reply(1, "late");  // a reply for no pending request is dropped
  EXPECT_EQ(first.order.size(), 3u);
}

TEST_F(TrRouterTest, NotConnectedSendsNothingAndKeepsNothing) {
  Requester window;
  router_.SetReadyToSend(false);
  EXPECT_EQ(router_.PackTrRequests(window.window.hwnd(), {Request(1, window.window.hwnd())}, false, false),
            kTrNotConnected);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(router_.pending().size(), 0u);
}

TEST_F(TrRouterTest, AnExpiredRequestTellsItsWindowWithTheTimeOutText) {
  Requester window(&router_);
  // The major id 0x21 appears in the text as 21, so it is written in hexadecimal; decimal would
  // give 33.
  router_.PackTrRequests(window.window.hwnd(), {Request(0x21, window.window.hwnd())}, false, false);
  // The test does not sleep for the request's time_out: passing true expires it at once. The
  // window gets an error message in place of data, and no "done" follows.
  EXPECT_TRUE(requests_.CheckTimeOut(true, login_.hwnd()));
  EXPECT_EQ(window.order,
            (std::vector<std::string>{"sending", "msg E " + winport::cp949(u8"MajorMinorID = 21의 트랜이 TimeOut입니다.")}));
  EXPECT_EQ(requests_.size(), 0u);
  // The expired request has left the table, so a second check finds nothing and the window is told
  // only once.
  EXPECT_FALSE(requests_.CheckTimeOut(true, login_.hwnd()));
}

TEST_F(TrRouterTest, ARequestThatCannotBeEncipheredIsAFailedSend) {
  cipher_.SetEncryption(true);  // but no key agreed on this connection
  Requester window;
  LogonFields fields{"hong01", "secret", 0, false, "", ""};
  EXPECT_EQ(router_.PackTrRequests(window.window.hwnd(), {LogonRequest(window.window.hwnd(), fields)}, false, false),
            kTrSendError);
  // Without a key the packet is not sent in plain form either. The two checks below make sure that
  // the failed request leaves no entry behind, neither in the table nor in the pending list.
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(requests_.size(), 0u);
  EXPECT_EQ(router_.pending().size(), 0u);
}

TEST_F(TrRouterTest, TheViewerNeverSeesThePassword) {
  RecordingWindow viewer;
  viewer.CreateTopLevel("_CommsDbgClass");
  std::vector<std::string> copies;
  // Copies every block whatever its kind, because the password must not appear in any of them. The
  // bytes are copied at once, since the sender's buffer is only good during the message.
  viewer.handler = [&](winport::UINT message, winport::WPARAM, winport::LPARAM lParam)
      -> std::optional<winport::LRESULT> {
    if (message == winport::WM_COPYDATA) {
      const auto* block = reinterpret_cast<const winport::COPYDATASTRUCT*>(lParam);
      copies.emplace_back(static_cast<const char*>(block->lpData), block->cbData);
    }
    return std::nullopt;
  };
  debug_.OnHandleControl(winport::MAKELONG(3, 1), static_cast<winport::LPARAM>(viewer.hwnd()));
  Requester window;
  LogonFields fields{"hong01", "secret", 0, false, "", ""};
  ASSERT_EQ(router_.PackTrRequests(window.window.hwnd(), {LogonRequest(login_.hwnd(), fields)}, false, false), kTrSent);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_NE(ToText(sent_[0]).find("secret"), std::string::npos);  // the gateway gets it
  // Without this the loop below would pass even if the viewer had received nothing.
  ASSERT_FALSE(copies.empty());
  for (const std::string& copy : copies) EXPECT_EQ(copy.find("secret"), std::string::npos);
  // The 21 bytes are the id field of 12 and the password field of 9. The password is overwritten
  // with blanks, not removed, so the viewer's copy keeps the layout of the packet that was sent.
  EXPECT_EQ(copies[0].substr(kFirstTrDataOffset, 21), "hong01      " + std::string(9, ' '));
}

}  // namespace
}  // namespace bootline
