// The simulated login server reads requests however they are cut, answers
// each in turn, and ends a connection that sends an unknown request.
#include "addon_login_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "winport/base/bytes.h"
#include "winport/net/socket.h"

namespace addon_login_sim {
namespace {

// Puts the code in the first two bytes and a fixed ending in the last three, with zeros between.
// `size` must be at least 5 or the two overlap; for 8 the ending takes bytes 5 to 7.
std::string Request(std::int16_t code, std::size_t size) {
  std::string bytes(size, '\0');
  winport::little_endian::Store16(bytes, 0, static_cast<std::uint16_t>(code));
  bytes.replace(size - 3, 3, "\xFF\r\n");
  return bytes;
}

std::string ReadExactly(winport::BlockingSocket& client, std::size_t size) {
  std::string bytes;
  char buffer[512];
  while (bytes.size() < size) {
    // Asks for no more than is still missing, so the bytes of a following reply stay in the socket
    // for the next call.
    const int n = client.Receive(buffer, static_cast<int>(std::min(sizeof buffer, size - bytes.size())));
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

TEST(AddonLoginServerTest, AnswersRequestsSentTogetherOrByteByByte) {
  ServerOptions options;
  options.results = {1001, 0};
  AddonLoginServer server(options);
  ASSERT_TRUE(server.Listen());
  winport::BlockingSocket client;
  client.SetTimeout(std::chrono::seconds(10));
  ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));

  // Both requests, 84 bytes, go in one write, so the server must find where the first ends.
  const std::string together = Request(131, 8) + Request(133, 76);
  ASSERT_TRUE(client.SendAll(together.data(), together.size()));
  EXPECT_EQ(ReadExactly(client, 49), AddonLoginServer::PatchReply(options));
  EXPECT_EQ(ReadExactly(client, 1385), AddonLoginServer::LoginReply(options, 1001));

  const std::string login = Request(133, 76);
  for (const char byte : login) ASSERT_TRUE(client.SendAll(&byte, 1));
  EXPECT_EQ(ReadExactly(client, 1385), AddonLoginServer::LoginReply(options, 0)) << "the last result repeats";
  // No wait is needed: OnReceive records a request before sending its reply, and the three replies
  // have been read.
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(server.requests()[2].bytes, login);
}

TEST(AddonLoginServerTest, AnUnknownRequestEndsTheConnection) {
  AddonLoginServer server({});
  ASSERT_TRUE(server.Listen());
  winport::BlockingSocket client;
  client.SetTimeout(std::chrono::seconds(10));
  ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
  const std::string unknown = Request(999, 8);
  ASSERT_TRUE(client.SendAll(unknown.data(), unknown.size()));
  char byte = 0;
  // RequestSize gives 0 for 999, so the server closes without a reply or a record, and the read
  // meets the end of the stream.
  EXPECT_EQ(client.Receive(&byte, 1), 0);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace addon_login_sim
