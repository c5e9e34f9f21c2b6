#include "sim_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

namespace gateway_sim {

namespace {

constexpr char kReplyType = 'M';

std::string BigEndian32(std::uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
  return out;
}

}  // namespace

SimGateway::SimGateway(std::filesystem::path file_folder) : folder_(std::move(file_folder)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 4);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

SimGateway::~SimGateway() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

void SimGateway::Run() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(client);
        return;
      }
      const int one = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      client_ = client;
      client_connected_ = true;
    }
    changed_.notify_all();
    Serve(client);
    {
      std::lock_guard write_lock(write_mutex_);
      std::lock_guard lock(mutex_);
      ::close(client);
      client_ = -1;
      client_connected_ = false;
    }
    changed_.notify_all();
  }
}

void SimGateway::Serve(int client) {
  PacketReader reader;
  char buffer[65536];
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !reading_paused_ || stopping_; });
    }
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    reader.Feed(std::string(buffer, static_cast<std::size_t>(n)));
    while (std::optional<WirePacket> packet = reader.Next()) {
      {
        std::lock_guard lock(mutex_);
        received_.push_back(*packet);
      }
      changed_.notify_all();
      if (packet->sub_type == 'D') AnswerFileRequest(*packet);
    }
  }
}

void SimGateway::AnswerFileRequest(const WirePacket& request) {
  const std::vector<WireTr> trs = ReadTrs(request.body);
  if (trs.empty() || trs.front().kind != 'D' || trs.front().data.size() <= 9) return;
  const std::string& data = trs.front().data;
  const std::string name = data.substr(9, data.find('\0', 9) == std::string::npos ? std::string::npos
                                                                                  : data.find('\0', 9) - 9);
  SendFile(trs.front().major, trs.front().minor, name);
}

bool SimGateway::WaitForClient(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return client_connected_; });
}

bool SimGateway::WriteAll(const std::string& bytes, std::size_t chunk) {
  std::lock_guard write_lock(write_mutex_);
  int client;
  {
    std::lock_guard lock(mutex_);
    client = client_;
  }
  if (client < 0) return false;
  const std::size_t step = chunk == 0 ? bytes.size() : chunk;
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::send(client, bytes.data() + at, std::min(step, bytes.size() - at), MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

bool SimGateway::SendRaw(const std::string& bytes, std::size_t chunk) { return WriteAll(bytes, chunk); }

bool SimGateway::SendPacket(const WirePacket& packet, std::size_t chunk) {
  return WriteAll(WritePacket(packet), chunk);
}

bool SimGateway::SendTrReply(const std::vector<WireTr>& trs, std::uint8_t flags, std::size_t chunk) {
  WirePacket packet{kReplyType, 'T', flags, {}};
  for (const WireTr& tr : trs) packet.body += WriteTr(tr);
  return SendPacket(packet, chunk);
}

bool SimGateway::SendCompressed(WirePacket packet) {
  uLongf size = compressBound(static_cast<uLong>(packet.body.size()));
  std::string deflated(size, '\0');
  compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
            reinterpret_cast<const Bytef*>(packet.body.data()), static_cast<uLong>(packet.body.size()),
            Z_BEST_COMPRESSION);
  deflated.resize(size);
  packet.body = deflated;
  packet.flags |= 0x02;
  return SendPacket(packet);
}

bool SimGateway::SendInParts(const WirePacket& packet, int parts) {
  const std::size_t size = packet.body.size();
  std::string stream;
  for (int i = 0; i < parts; ++i) {
    const std::size_t from = size * static_cast<std::size_t>(i) / static_cast<std::size_t>(parts);
    const std::size_t to = size * static_cast<std::size_t>(i + 1) / static_cast<std::size_t>(parts);
    WirePacket part = packet;
    part.body = packet.body.substr(from, to - from);
    if (i + 1 < parts) part.flags |= 0x08;
    stream += WritePacket(part);
  }
  return WriteAll(stream, 0);
}

bool SimGateway::SendFile(std::uint8_t major, std::uint8_t minor, const std::string& name, std::size_t block_size) {
  std::ifstream in(folder_ / name, std::ios::binary);
  if (folder_.empty() || !in) {
    return SendTrReply({WireTr{'E', 0, 0, major, minor, "download", "file not found: " + name}});
  }
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string stream;
  std::size_t at = 0;
  do {
    const std::size_t take = std::min(block_size, content.size() - at);
    const bool last = at + take == content.size();
    WireTr tr{'D', static_cast<std::uint8_t>(last ? 0x04 : 0x02), 0, major, minor, "download", {}};
    if (at == 0) tr.data = BigEndian32(static_cast<std::uint32_t>(content.size()));
    tr.data += content.substr(at, take);
    stream += WritePacket(WirePacket{kReplyType, 'D', 0, WriteTr(tr)});
    at += take;
  } while (at < content.size());
  return WriteAll(stream, 0);
}

void SimGateway::CloseClient() {
  std::lock_guard lock(mutex_);
  if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
}

void SimGateway::PauseReading(bool paused) {
  {
    std::lock_guard lock(mutex_);
    reading_paused_ = paused;
  }
  changed_.notify_all();
}

std::vector<WirePacket> SimGateway::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool SimGateway::WaitForReceived(const std::function<bool(const std::vector<WirePacket>&)>& done,
                                 std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(received_); });
}

bool SimGateway::WaitForClientGone(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !client_connected_; });
}

}  // namespace gateway_sim
