// The login window's request router: PackTrRequests and SendTrBlock for the
// callers, OnTrSend (UM_TRSEND) to register, encipher and send a request
// packet, and OnCopyData (WM_COPYDATA) to hand each reply to the windows its
// request names as UM_TRMSG, UM_TRDATA and UM_TRDONE.
//
// Two tables keep the pending requests: CTrRequestMap (the descriptors, for
// the replies) and the login window's CRequestDataObList (for the socket and
// the time-outs).  Every message of the router is sent, so routing and
// delivery run on the login window's thread; CTrRequestMap takes its own lock
// because the worker's deliveries and the window's sends meet there.
#ifndef BOOTLINE_GATEWAY_TR_ROUTER_H_
#define BOOTLINE_GATEWAY_TR_ROUTER_H_

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "app/comms_debug_link.h"
#include "gateway/request_table.h"
#include "gateway/session_cipher.h"
#include "gateway/tr_request.h"
#include "winport/base/messages.h"

namespace bootline {

struct CTrRequestItem {
  winport::HWND requester = 0;
  TrRequest descriptor;
};

class CTrRequestMap {
 public:
  // Replaces an entry with the same id.
  void AddTr(std::uint16_t id, CTrRequestItem item);
  bool RemoveTr(std::uint16_t id);
  void RemoveAllTr();
  std::optional<CTrRequestItem> FindTr(std::uint16_t id) const;
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint16_t, CTrRequestItem> items_;
};

class TrRouter {
 public:
  // The login window's state the router reads on each send.
  struct Settings {
    bool data_no_send = true;  // DATANOSEND; false makes the sender only log
    bool readsize_dsp = false; // READSIZE_DSP
  };

  TrRouter(CRequestDataObList& requests, const CommsDebugLink& debug, const SessionCipher& cipher);

  void SetLoginWindow(winport::HWND window) { login_window_ = window; }
  // The connection's Send (bytes taken, as CTcp::Send).
  void SetSender(std::function<int(ByteView)> send) { send_ = std::move(send); }
  void SetReadyToSend(bool ready) { ready_to_send_ = ready; }
  bool ready_to_send() const { return ready_to_send_; }
  void SetSettings(Settings settings) { settings_ = settings; }

  // Packs `requests` into one request block and sends it to the login
  // window.  UM_TRSENDING goes to `requester` once per TR first.
  int PackTrRequests(winport::HWND requester, std::vector<TrRequest> requests, bool compress, bool file_request);
  // UM_TRSEND when the login window is ready to send, else 2.
  int SendTrBlock(const TrSendRecord& record);

  // The handlers; the login window calls them from its window procedure.
  int OnTrSend(winport::WPARAM wParam, const TrSendRecord& record);
  winport::LRESULT OnCopyData(const winport::COPYDATASTRUCT& block);

  CTrRequestMap& pending() { return pending_; }

 private:
  // The body as sent: TRs asking for it enciphered when encryption is on.
  // Nothing when a TR does not encipher.
  std::optional<Bytes> BuildBody(ByteView packet) const;
  void RemoveRequests(const TrSendRecord& record);

  CRequestDataObList& requests_;
  const CommsDebugLink& debug_;
  const SessionCipher& cipher_;
  CTrRequestMap pending_;
  winport::HWND login_window_ = 0;
  std::function<int(ByteView)> send_;
  std::atomic<bool> ready_to_send_{false};
  Settings settings_;
};

// The copy of a request packet for the debug viewer: the logon TR's
// password field is blanked, so a password never reaches a log.
Bytes PacketForViewer(ByteView packet);

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_TR_ROUTER_H_
