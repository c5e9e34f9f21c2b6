#include "sim_gateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "bootline/keyseal.h"

namespace gateway_sim {

namespace {

constexpr char kReplyType = 'M';
constexpr char kIv[] = "QUARBLEX DOMINO.";
constexpr std::size_t kLogonReplySize = 342;

keyseal::ByteView View(const std::string& text) {
  return keyseal::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Text(const keyseal::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The field of `width` bytes at `offset`, without trailing blanks.
std::string Field(const std::string& data, std::size_t offset, std::size_t width) {
  if (data.size() <= offset) return {};
  std::string field = data.substr(offset, width);
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

std::string BigEndian32(std::uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
  return out;
}

}  // namespace

struct SimGateway::Crypto {
  keyseal::KeyPair key;
  std::string session_key;  // empty until HELL1 was read
  bool failed = false;
};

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
      bool ignore;
      {
        std::lock_guard lock(mutex_);
        received_.push_back(*packet);
        ignore = ignoring_requests_;
      }
      changed_.notify_all();
      if (ignore) continue;
      if (packet->sub_type == 'D') AnswerFileRequest(*packet);
      if (packet->type == 'M' && packet->sub_type == 'T') AnswerTrs(*packet);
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

void SimGateway::EnableKeyExchange() {
  std::optional<keyseal::KeyPair> key = keyseal::KeyPair::Generate(2048);
  std::lock_guard lock(mutex_);
  crypto_ = std::make_unique<Crypto>(Crypto{std::move(*key), {}, false});
}

void SimGateway::EnableLogon(std::filesystem::path users_file) {
  std::lock_guard lock(mutex_);
  users_file_ = std::move(users_file);
}

void SimGateway::IgnoreRequests(bool ignore) {
  std::lock_guard lock(mutex_);
  ignoring_requests_ = ignore;
}

bool SimGateway::key_exchange_ok() const {
  std::lock_guard lock(mutex_);
  return crypto_ && !crypto_->failed;
}

void SimGateway::AnswerTrs(const WirePacket& request) {
  for (WireTr tr : ReadTrs(request.body)) {
    if (tr.kind == 'C') {
      AnswerKeyExchange(tr);
      continue;
    }
    std::string session_key;
    {
      std::lock_guard lock(mutex_);
      if (crypto_) session_key = crypto_->session_key;
    }
    if ((tr.tr_flags & 0x01) != 0) {
      if (session_key.empty()) continue;
      const auto plain = keyseal::CipherRun(1, View(session_key), View(std::string(kIv, 16)),
                                            keyseal::Direction::kDecipher, View(tr.data));
      if (!plain) continue;
      tr.data = Text(*plain);
    }
    if (tr.code == "VLLOGON ") AnswerLogon(tr);
  }
}

void SimGateway::AnswerKeyExchange(const WireTr& tr) {
  std::unique_lock lock(mutex_);
  if (!crypto_) return;
  if (tr.code.rfind("HELL0", 0) == 0) {
    const std::string der = Text(crypto_->key.PublicDer());
    lock.unlock();
    SendTrReply({WireTr{'C', 0, 0, 1, 1, "HELL0", der}});
    return;
  }
  const auto session_key = crypto_->key.PrivateDecrypt(View(tr.data));
  crypto_->failed = !session_key || session_key->size() != 16;
  if (crypto_->failed) return;
  crypto_->session_key = Text(*session_key);
  lock.unlock();
  SendTrReply({WireTr{'C', 0, 0, 2, 1, "HELL1", ""}});
}

void SimGateway::AnswerLogon(const WireTr& tr) {
  std::filesystem::path users_file;
  std::string session_key;
  {
    std::lock_guard lock(mutex_);
    users_file = users_file_;
    if (crypto_) session_key = crypto_->session_key;
  }
  if (users_file.empty()) return;
  const std::string id = Field(tr.data, 0, 12);
  const std::string password = Field(tr.data, 12, 9);
  std::ifstream in(users_file, std::ios::binary);
  std::string line;
  std::string result = "2";
  std::string text;
  bool known = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string user, user_password, user_result, user_text;
    std::getline(fields, user, '|');
    std::getline(fields, user_password, '|');
    std::getline(fields, user_result, '|');
    std::getline(fields, user_text);
    if ((user == id && user_password == password) || (user == "*" && !known)) {
      result = user_result;
      text = user_text;
      known = user != "*";
      if (known) break;
    }
  }
  std::string record(kLogonReplySize, ' ');
  record[0] = static_cast<char>(std::atoi(result.c_str()));
  if (record[0] == 1) {
    record.replace(112, 16, (id + ".mnu" + std::string(16, ' ')).substr(0, 16));
    record[196] = '1';
  } else {
    record.replace(1, 60, (text + std::string(60, ' ')).substr(0, 60));
  }
  std::string data = record + "0000";
  std::uint8_t flags = 0;
  if ((tr.tr_flags & 0x01) != 0 && !session_key.empty()) {
    const auto enciphered = keyseal::CipherRun(1, View(session_key), View(std::string(kIv, 16)),
                                               keyseal::Direction::kEncipher, View(data));
    if (!enciphered) return;
    data = Text(*enciphered);
    flags = 0x01;
  }
  SendTrReply({WireTr{'L', flags, 0, tr.major, tr.minor, "VLLOGON", data}});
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
  FileSending sending;
  {
    std::lock_guard lock(mutex_);
    sending = file_sending_;
  }
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string stream;
  std::size_t at = 0;
  do {
    const std::size_t take = std::min(block_size, content.size() - at);
    const bool last = at + take == content.size();
    WireTr tr{'D', static_cast<std::uint8_t>(last ? 0x04 : 0x02), 0, major, minor, "download", {}};
    if (at == 0) tr.data = BigEndian32(sending.announced_size.value_or(static_cast<std::uint32_t>(content.size())));
    tr.data += content.substr(at, take);
    const std::string body = WriteTr(tr);
    if (sending.cut == 0 || sending.cut >= body.size()) {
      stream += WritePacket(WirePacket{kReplyType, 'D', 0, body});
    } else {
      stream += WritePacket(WirePacket{kReplyType, 'D', 0x08, body.substr(0, sending.cut)});
      stream += WritePacket(WirePacket{kReplyType, 'D', 0, body.substr(sending.cut)});
    }
    at += take;
  } while (at < content.size());
  return WriteAll(stream, 0);
}

void SimGateway::SetFileSending(FileSending sending) {
  std::lock_guard lock(mutex_);
  file_sending_ = sending;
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
