// TVLSearchClient: the one search client of the process.
//
// It keeps one TCP connection, made in two stages: it logs in at a search
// gateway, which answers with the address of a search server; it reconnects
// there, greets the server and registers every condition that a window
// follows.  Each result the server pushes goes to the windows that follow its
// condition, filtered by market (ResultRouter).  Callers drive it through
// Perform (the export SearchControl); it answers only with window messages
// (search_common.h) to the windows of its window list and to the subscribers.
//
// The instance lives from CreateInstance (when the library is loaded) to
// DestroyInstance (when it is unloaded).  It starts no thread: the socket's
// events arrive as window messages on the thread that opened the connection,
// and Perform must be called on that thread too.  A critical section guards
// the test-and-set of the active flag.
#ifndef PICKSCAN_SEARCH_CLIENT_H_
#define PICKSCAN_SEARCH_CLIENT_H_

#include <array>
#include <cstdint>
#include <string>

#include "frame_reader.h"
#include "result_router.h"
#include "search_list.h"
#include "search_protocol.h"
#include "search_settings.h"
#include "winport/os/sync.h"
#include "winport/net/vcl_socket.h"

namespace pickscan {

class TVLSearchClient {
 public:
  // The instance, made when there is none; null when it cannot be made.
  static TVLSearchClient* CreateInstance();
  static void DestroyInstance();
  static TVLSearchClient* FSearchClient;

  virtual ~TVLSearchClient();

  // Runs one command of SearchControl (search_common.h) and returns its
  // result.  An error raised by the command is reported to every window with
  // UM_SEARCH_EXCEPTION and gives kResultRaised.
  std::int32_t Perform(std::int32_t command, std::int32_t length, std::intptr_t data);

 protected:
  explicit TVLSearchClient(SearchSettings settings);
  // Connects the socket's events and clears the frame buffer.
  virtual void SetupInternal();

 private:
  std::int32_t DoExecute(std::int32_t command, std::int32_t length, std::intptr_t data);
  // Sends to every window of the window list, in order; always 1.
  int DoReply(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam);
  // Sends to a window that still exists; -1 when it is gone.
  winport::LRESULT DoMessage(winport::HWND window, winport::UINT message, winport::WPARAM wParam,
                             winport::LPARAM lParam);

  int DoRegHandle(winport::HWND window, bool add);
  int DoUsername(std::int32_t length, std::intptr_t data);
  int DoPassword(std::int32_t length, std::intptr_t data);
  int DoConnect(std::int32_t retries, std::intptr_t data, bool forced);
  int Reconnect();
  void Refresh();
  int DoDisconnect(winport::HWND window);
  int DoConnected() const;
  int DoSendPacket(std::int32_t length, std::intptr_t data);
  // Updates the subscriptions and tells the server; Refresh repeats the
  // registrations without touching the lists (SendCondition).
  int DoRegist(std::int32_t length, std::intptr_t record, ConditionKind kind);
  int DoUnknown(std::int32_t command);

  // The socket's events (search_client_socket.cpp).
  void SockConnect();
  void SockConnecting();
  void SockDisconnect();
  void SockError(winport::SocketErrorEvent event, int error_code);
  void SockLookup();
  void SockRead();
  void SockWrite();

  // A signed value as a message parameter, sign-extended as a 32-bit
  // parameter was on the original platform.
  static winport::WPARAM SignedParam(std::int32_t value) {
    return static_cast<winport::WPARAM>(static_cast<std::intptr_t>(value));
  }
  bool AtGatewayStage() const { return socket_.port() == settings_.gateway_port; }
  // Opens the socket where it points now, after dropping any connection and
  // any half-received frame.
  void OpenSocket();
  void CloseSocket();
  void SendCondition(std::int32_t code, ConditionKind kind);
  // Hands a whole packet to the socket, which sends what it cannot take now
  // once it can.  A packet that does not go out is not repeated.
  template <typename Packet>
  void SendPacket(const Packet& packet) {
    socket_.SendAll(packet.data(), packet.size());
  }
  void HandleFrame(Bytes frame);
  void HandleRedirect(Bytes frame);
  std::string FullUsername() const { return GetFullUsername(client_number_, username_); }

  TVLSearchList conditions_;
  HandleList windows_;
  ResultRouter router_;
  winport::CriticalSection lock_;
  FrameReader frame_;
  std::array<std::uint8_t, kFrameBufferSize> receive_buffer_{};
  int client_number_ = kClientNumber;
  int retries_left_ = 0;
  int host_index_ = -1;
  bool active_ = false;
  const SearchSettings settings_;
  std::string username_;
  std::string password_;
  // Counts every opening and closing of the socket, so a read that outlives
  // its connection stops.
  std::uint32_t connection_serial_ = 0;
  // Last, so it is destroyed first and no event reaches a half-destroyed client.
  winport::ClientSocket socket_;
};

}  // namespace pickscan

#endif  // PICKSCAN_SEARCH_CLIENT_H_
