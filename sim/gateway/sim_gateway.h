// A simulated trading gateway on 127.0.0.1 for the launcher's tests and the
// demo.
//
// It listens on an ephemeral port, takes one client at a time and records
// every packet the client sends.  It answers a file-download request ('D'
// packet, TR kind 'D', file name at offset 9 of the TR data) by itself with
// the named file from its folder, sent as file-data blocks (whole or cut, with
// its own size or another, as SetFileSending says).  Everything else
// is scripted by the caller: polls, acknowledgements, TR replies (plain,
// compressed, in several parts), error texts, negative acknowledgements,
// session stops, raw garbage, oversize length fields, writes split into small
// pieces and closing in the middle of a packet.
//
// Its sockets and answers run on a thread of its own
// (sim_common::LoopbackPeer); any thread may script it, and a Send* call
// returns once its bytes are queued, in order with everything else sent.  The
// destructor closes everything and ends that thread.
//
// Its wire codec (gateway_wire.h) is its own, written apart from the
// launcher's, so that a fault in one is not mirrored in the other.  It reads
// its files from the real disk even while a test injects faults into the
// installed file system: it stands for another machine, whose disk does not
// fail with the client's.
#ifndef SIM_GATEWAY_SIM_GATEWAY_H_
#define SIM_GATEWAY_SIM_GATEWAY_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gateway_wire.h"
#include "sim_common/loopback_peer.h"
#include "winport/os/file_system.h"

namespace gateway_sim {

class SimGateway {
 public:
  static constexpr std::chrono::milliseconds kWait{10000};

  explicit SimGateway(std::filesystem::path file_folder = {});
  ~SimGateway();
  SimGateway(const SimGateway&) = delete;
  SimGateway& operator=(const SimGateway&) = delete;

  // Listening, and on which port; error() says why not.
  bool ok() const { return peer_.ok(); }
  std::uint16_t port() const { return peer_.port(); }
  std::string error() const { return peer_.error(); }
  bool WaitForClient(std::chrono::milliseconds timeout = kWait);
  // One client at a time is served: `count` above 1 is never reached.
  bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout = kWait) const;

  // Writes `bytes` to the client, in writes of `chunk` bytes when chunk > 0.
  bool SendRaw(const std::string& bytes, std::size_t chunk = 0);
  bool SendPacket(const WirePacket& packet, std::size_t chunk = 0);
  // A 'T' packet carrying `trs`, with `flags`.
  bool SendTrReply(const std::vector<WireTr>& trs, std::uint8_t flags = 0, std::size_t chunk = 0);
  // The packet with its body deflated and the compressed flag set.
  bool SendCompressed(WirePacket packet);
  // The packet's body cut into `parts` packets, "more parts" on all but the
  // last.
  bool SendInParts(const WirePacket& packet, int parts);
  // The file `name` of the folder as file data for request id (major,
  // minor), in blocks of at most `block_size` data bytes.  A missing file is
  // answered with an 'E' TR.
  bool SendFile(std::uint8_t major, std::uint8_t minor, const std::string& name, std::size_t block_size = 4000);
  // How files go out from now on: each block's body in two packets, the
  // first ("more parts") cut after `cut` bytes (0: one packet), and the size
  // the first block announces (nothing: the file's own).
  struct FileSending {
    std::size_t cut = 0;
    std::optional<std::uint32_t> announced_size;
  };
  void SetFileSending(FileSending sending);
  // From now on the gateway does the key exchange: it confirms every new
  // connection at once (the launcher's logon waits for that), answers HELL0
  // with its public key and confirms HELL1 once it has read the session key.
  // TRs that arrive enciphered are read, and answered enciphered, with it.
  void EnableKeyExchange();
  // From now on VLLOGON is answered from `users_file`: one user a line,
  // "id|password|result|text"; result 1 accepts, anything else refuses with
  // the text (bytes as they stand).  The line of id "*" answers unknown ids
  // and wrong passwords.  Accepted users get the menu file "<id>.mnu".
  void EnableLogon(std::filesystem::path users_file);
  // False when the gateway could not read the session key.
  bool key_exchange_ok() const;

  // While set, requests are recorded but never answered.
  void IgnoreRequests(bool ignore);

  // Closes the client's connection.
  void CloseClient();
  // While paused the gateway reads nothing, so the client's sends back up.
  void PauseReading(bool paused);

  std::vector<WirePacket> Received() const;
  // Waits until `done` holds for the packets received so far.
  bool WaitForReceived(const std::function<bool(const std::vector<WirePacket>&)>& done,
                       std::chrono::milliseconds timeout = kWait);
  // Waits until the client has closed its end.
  bool WaitForClientGone(std::chrono::milliseconds timeout = kWait);

 private:
  // The gateway's thread.
  void OnAccept();
  void OnBytes(std::span<const std::uint8_t> bytes);
  void AnswerFileRequest(const WirePacket& request);
  void AnswerTrs(const WirePacket& request);
  void AnswerKeyExchange(const WireTr& tr);
  void AnswerLogon(const WireTr& tr);
  bool WriteAll(const std::string& bytes, std::size_t chunk);

  const std::filesystem::path folder_;
  winport::RealFileSystem files_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool ignoring_requests_ = false;
  std::vector<WirePacket> received_;
  FileSending file_sending_;

  struct Crypto;
  std::unique_ptr<Crypto> crypto_;  // set by EnableKeyExchange
  std::filesystem::path users_file_;

  PacketReader reader_;  // the gateway's thread: the client's stream
  sim_common::LoopbackPeer peer_;  // last: its thread ends before the rest goes
};

}  // namespace gateway_sim

#endif  // SIM_GATEWAY_SIM_GATEWAY_H_
