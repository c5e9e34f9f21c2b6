// Requests to the terminal's communication window.
//
// A request is a bare text sent synchronously as UM_RT_REQUEST: an add or
// delete request names a packet and a list of codes, each blank-padded to the
// packet's key length; a refresh request lists every subscribed key.  The
// RequestSender knows the communication window and drops a request when there
// is none.  CodeBatch gathers the codes of one subscription call into as few
// requests as the limits allow.  Both are used on the thread that runs the
// feed.
#ifndef PULO_REQUEST_SENDER_H_
#define PULO_REQUEST_SENDER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "trace_log.h"
#include "winport/base/types.h"

namespace pulo {

constexpr char kAddRequest = 'A';
constexpr char kDeleteRequest = 'D';
constexpr char kRefreshRequest = 'F';

// A batch is sent once its codes take this many bytes, or count this many.
constexpr int kBatchBytes = 4000;
constexpr int kBatchCodes = 999;

// "%c%-3s%03d%s": kind, packet name, number of codes, code list.
std::string FormatCodeRequest(char kind, std::string_view packet, int count, std::string_view code_list);

class RequestSender {
 public:
  explicit RequestSender(const TraceFlags& flags) : flags_(flags) {}

  void set_comm_window(winport::HWND window) { comm_window_ = window; }
  winport::HWND comm_window() const { return comm_window_; }

  // An add or delete request, traced when the registration trace is on.
  void SendCodeRequest(char kind, std::string_view packet, int count, std::string_view code_list);
  // "F" followed by the refresh list, untraced.
  void SendRefresh(std::string_view refresh_list);

 private:
  bool CanSend() const;
  void Send(const std::string& text);

  const TraceFlags& flags_;
  winport::HWND comm_window_ = 0;
};

// The codes of one subscription call for one packet.  A code enters padded to
// the key length; a code longer than the key is left out but still counts
// toward the batch's bytes.
class CodeBatch {
 public:
  CodeBatch(RequestSender& sender, char kind, std::string_view packet)
      : sender_(sender), kind_(kind), packet_(packet) {}

  void Add(std::string_view code, int key_length);
  // Sends what is left.
  void Finish();

 private:
  void Flush();

  RequestSender& sender_;
  const char kind_;
  const std::string packet_;
  std::string list_;
  int count_ = 0;
  std::int64_t running_length_ = 0;
};

}  // namespace pulo

#endif  // PULO_REQUEST_SENDER_H_
