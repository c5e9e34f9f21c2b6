// CTcp, the launcher's client of the trading gateway: one object per
// connection attempt, created by the login window.
//
// The socket runs in the asynchronous model: its notices arrive on the thread
// that called CreateSocket (the user interface thread), where the received
// bytes are cut into packets.  Complete packets go to a list that one worker
// thread per connection empties in order (PacketProcessor); the worker
// answers control packets through Send and delivers TR replies to their
// windows with SendMessage, so the user interface thread must keep its
// messages running while it waits for replies.  Every socket event is posted
// to the login window as UM_SOCKETEVENT.
//
// Send may be called from both threads.  It writes through the socket's
// SendAll: a packet that the socket takes only in part is finished from the
// user interface thread's loop when the socket can take data again, before
// anything else is sent, so the stream never holds half a packet followed by
// another.  CloseSocket and the destructor stop and join the worker (answering
// the messages it sends meanwhile) before the connection's state goes away.
// Call every operation but Send from the thread that created the socket.
#ifndef BOOTLINE_GATEWAY_GATEWAY_SOCKET_H_
#define BOOTLINE_GATEWAY_GATEWAY_SOCKET_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "gateway/gateway_owner.h"
#include "gateway/packet_framer.h"
#include "gateway/packet_processor.h"
#include "winport/net/socket.h"
#include "winport/loop/thread.h"

namespace bootline {

inline constexpr winport::UINT UM_SOCKETEVENT = 0x4CA;

// Event codes in the low word of UM_SOCKETEVENT's lParam; the socket error
// is in the high word.
inline constexpr winport::WORD kSocketSendReady = 2;
inline constexpr winport::WORD kSocketConnected = 16;
inline constexpr winport::WORD kSocketClosed = 32;
inline constexpr winport::WORD kSocketConnectFailed = 66;

class CTcp : private PacketProcessor::Link {
 public:
  explicit CTcp(GatewayOwner& owner);
  ~CTcp() override;
  CTcp(const CTcp&) = delete;
  CTcp& operator=(const CTcp&) = delete;

  void SetServer(std::string host, int port);
  const std::string& host() const { return host_; }
  int port() const { return port_; }

  // A stream socket with all notices.  1, or event 66 and 0.
  int CreateSocket();
  // Starts connecting to the server.  1, or event 66 and 0.
  int ConnectServer();
  // Bytes taken: the whole count, also when the socket took only part and the
  // rest waits for it; 0 while the rest of an earlier packet still waits (the
  // socket is as good as blocked) or when the host is unreachable, and
  // nothing was taken; -1 on any other error.
  int Send(ByteView bytes) override;
  void CloseSocket();

  // Counts of the current download run, for the progress display.
  void SetFilesToDownload(int count) { processor_.SetFilesToDownload(count); }
  void SetFilesDone(int count) { processor_.SetFilesDone(count); }

 private:
  class NotifyWindow;

  void OnNotice(winport::WORD event, winport::WORD error);
  void OnReceive();
  void OnSend();
  void OnConnect(winport::WORD error);
  void OnClose();
  void ReportClosed() override;
  void PostSocketEvent(winport::WORD event, winport::WORD error) const;

  void PacketThread();
  void StartWorker();
  // Stops the worker, at once between two packets, or (drain) once the list
  // is empty, and joins it while answering the messages it sends to this
  // thread.
  void StopWorker(bool drain);
  void ResetConnectionState();

  GatewayOwner& owner_;
  std::string host_;
  int port_ = 0;
  std::atomic<int> last_error_{0};
  std::unique_ptr<NotifyWindow> notify_window_;
  winport::AsyncSocket socket_;
  PacketFramer framer_;
  PacketProcessor processor_;

  std::mutex list_mutex_;  // the list lock
  std::condition_variable list_changed_;
  std::deque<Bytes> packet_list_;
  bool stop_ = false;
  bool drain_ = false;
  bool discard_ = false;  // a packet ended the connection: drop the rest
  winport::Thread worker_;
};

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_GATEWAY_SOCKET_H_
