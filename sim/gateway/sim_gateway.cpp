/*
 * Plays the gateway's side of a connection. Bytes from the peer's thread go through the packet
 * reader; each finished packet is recorded, waiters are woken, and file requests, key exchange and
 * logon are answered unless requests are being ignored. Scripted sends and automatic answers alike
 * end in WriteAll, which queues them on the peer. One mutex guards the recorded packets, the
 * settings and the key state, and it is released before anything is sent.
 */
#include "sim_gateway.h"

#include <zlib.h>

#include <sstream>

#include "bootline/keyseal.h"

namespace gateway_sim {

namespace {

constexpr char kReplyType = 'M';
// Sixteen characters and a terminator, so the cipher calls pass the length 16 to leave the
// terminator out.
constexpr char kIv[] = "QUARBLEX DOMINO.";
constexpr std::size_t kLogonReplySize = 342;

// Hands over the string's own pointer, so `text` should outlive the result; a temporary made
// inside a call lasts until that call is done.
keyseal::ByteView View(const std::string& text) {
  return keyseal::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Text(const keyseal::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The field of `width` bytes at `offset`, without trailing blanks.
std::string Field(const std::string& data, std::size_t offset, std::size_t width) {
  if (data.size() <= offset) return {};
  std::string field = data.substr(offset, width);
  // For a field of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole field
  // is erased.
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

// Highest byte first: 1000 (0x3E8) becomes 00 00 03 E8.
std::string BigEndian32(std::uint32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
  return out;
}

}  // namespace

// Guarded by the gateway's mutex once EnableKeyExchange has installed it.
struct SimGateway::Crypto {
  keyseal::KeyPair key;
  std::string session_key;  // empty until HELL1 was read
  bool failed = false;
};

SimGateway::SimGateway(std::filesystem::path file_folder)
    : folder_(std::move(file_folder)),
      peer_({.on_accept = [this](int) { OnAccept(); },
             .on_receive = [this](int, std::span<const std::uint8_t> bytes) { OnBytes(bytes); },
             .on_end = {}},
            sim_common::Home::kOwnThread, 1) {
  // Callbacks may run on the peer's thread from here on, so this comes after every member has been
  // built.
  peer_.Listen();
}

// Defined here, where Crypto is complete, because the unique_ptr to it cannot be destroyed from
// the header's forward declaration.
SimGateway::~SimGateway() = default;

// A new client starts with a fresh reader, so half a packet or a broken stream left by the
// previous one does not spoil its bytes. The recorded packets are kept.
void SimGateway::OnAccept() { reader_ = PacketReader(); }

void SimGateway::OnBytes(std::span<const std::uint8_t> bytes) {
  reader_.Feed(std::string(bytes.begin(), bytes.end()));
  // One read may end several packets or none; an unfinished one stays in the reader for the next
  // read.
  while (std::optional<WirePacket> packet = reader_.Next()) {
    bool ignore;
    {
      // The lock ends with this block because the answers below take the same mutex, which is not
      // recursive.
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

void SimGateway::AnswerFileRequest(const WirePacket& request) {
  const std::vector<WireTr> trs = ReadTrs(request.body);
  // The name starts at offset 9, so data of nine bytes or fewer holds none and gets no answer. The
  // name ends at the first zero byte or at the end of the data: a zero at offset 14 gives five
  // characters.
  if (trs.empty() || trs.front().kind != 'D' || trs.front().data.size() <= 9) return;
  const std::string& data = trs.front().data;
  const std::string name = data.substr(9, data.find('\0', 9) == std::string::npos ? std::string::npos
                                                                                  : data.find('\0', 9) - 9);
  SendFile(trs.front().major, trs.front().minor, name);
}

void SimGateway::EnableKeyExchange() {
  std::optional<keyseal::KeyPair> key = keyseal::KeyPair::Generate(2048);
  // Taken only after the key is generated, so that slow step does not hold up the gateway's
  // thread. Calling again replaces the key and forgets the session key.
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

// Also false before EnableKeyExchange, and true after it until a session key fails to be read.
bool SimGateway::key_exchange_ok() const {
  std::lock_guard lock(mutex_);
  return crypto_ && !crypto_->failed;
}

void SimGateway::AnswerTrs(const WirePacket& request) {
  // A copy, since the data of an enciphered TR is replaced by its plain text.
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
      // Flag 0x01 stays set, which tells AnswerLogon to encipher its reply.
      tr.data = Text(*plain);
    }
    // The blank counts: codes read from the wire are eight characters long.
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
  // Any key-exchange TR other than HELL0 is taken to carry the session key, which must decrypt to
  // exactly 16 bytes. On failure no reply goes out; a later good key clears the failure.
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
  // An unreadable users file counts as empty, so the logon is refused with result 2 and a blank
  // text.
  std::istringstream in(files_.ReadWholeFile(users_file, winport::FileMode::kShared).value_or(""));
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
    // A "*" line is only remembered while the search goes on, and an exact match ends it. With
    // "*|x|3|no" before "amy|pw|1|ok", amy with the right password gets 1 and everybody else 3.
    if ((user == id && user_password == password) || (user == "*" && !known)) {
      result = user_result;
      text = user_text;
      known = user != "*";
      if (known) break;
    }
  }
  std::string record(kLogonReplySize, ' ');
  // The result is stored as a byte value, not a digit; text that is no number gives 0 and so
  // refuses.
  record[0] = static_cast<char>(std::atoi(result.c_str()));
  if (record[0] == 1) {
    // Padding and then cutting to 16 keeps the record's size: "amy" becomes "amy.mnu" and nine
    // blanks, and a full 12-character id just fits.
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

bool SimGateway::WaitForClient(std::chrono::milliseconds timeout) { return WaitForClients(1, timeout); }

bool SimGateway::WaitForClients(std::size_t count, std::chrono::milliseconds timeout) const {
  return peer_.WaitForClients(count, timeout);
}

// False when no client is connected.
bool SimGateway::WriteAll(const std::string& bytes, std::size_t chunk) {
  const std::vector<int> client = peer_.connections();
  return !client.empty() && peer_.Send(client.front(), bytes, chunk);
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
  // Room for the worst case; compress2 then sets `size` to the bytes really used, and the string
  // is trimmed to that.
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
    // Each part starts where the one before ended, so rounding loses nothing: 10 bytes in 3 parts
    // are cut at 0, 3, 6 and 10.
    const std::size_t from = size * static_cast<std::size_t>(i) / static_cast<std::size_t>(parts);
    const std::size_t to = size * static_cast<std::size_t>(i + 1) / static_cast<std::size_t>(parts);
    WirePacket part = packet;
    part.body = packet.body.substr(from, to - from);
    if (i + 1 < parts) part.flags |= 0x08;
    stream += WritePacket(part);
  }
  // Queued as one stream, so no other send can fall between the parts.
  return WriteAll(stream, 0);
}

bool SimGateway::SendFile(std::uint8_t major, std::uint8_t minor, const std::string& name, std::size_t block_size) {
  const winport::FileResult<std::string> file = files_.ReadWholeFile(folder_ / name, winport::FileMode::kShared);
  if (folder_.empty() || !file.ok()) {
    return SendTrReply({WireTr{'E', 0, 0, major, minor, "download", "file not found: " + name}});
  }
  FileSending sending;
  {
    std::lock_guard lock(mutex_);
    sending = file_sending_;
  }
  const std::string& content = *file;
  std::string stream;
  std::size_t at = 0;
  // Runs at least once, so an empty file still sends one block with its size and the last-block
  // flag. `block_size` must be above 0 for `at` to advance; 9000 bytes in blocks of 4000 go out as
  // 4000, 4000 and 1000.
  do {
    const std::size_t take = std::min(block_size, content.size() - at);
    const bool last = at + take == content.size();
    WireTr tr{'D', static_cast<std::uint8_t>(last ? 0x04 : 0x02), 0, major, minor, "download", {}};
    // Only the first block carries the four size bytes, in addition to its `block_size` bytes of
    // content.
    if (at == 0) tr.data = BigEndian32(sending.announced_size.value_or(static_cast<std::uint32_t>(content.size())));
    tr.data += content.substr(at, take);
    const std::string body = WriteTr(tr);
    // A cut at or past the body's end would leave the second packet empty, so the block goes out
    // whole.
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

void SimGateway::CloseClient() { peer_.CloseAll(); }

void SimGateway::PauseReading(bool paused) { peer_.PauseReading(paused); }

std::vector<WirePacket> SimGateway::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool SimGateway::WaitForReceived(const std::function<bool(const std::vector<WirePacket>&)>& done,
                                 std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // `done` runs with the mutex held, so it must look only at its argument; calling Received() from
  // it would lock the mutex twice.
  return changed_.wait_for(lock, timeout, [&] { return done(received_); });
}

bool SimGateway::WaitForClientGone(std::chrono::milliseconds timeout) {
  // Holds as well when no client has connected yet, so wait for the client first.
  return peer_.WaitUntil([](std::size_t open, std::size_t) { return open == 0; }, timeout);
}

}  // namespace gateway_sim
