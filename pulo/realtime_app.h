// The library's one application object and the bodies of its exports.
//
// Between Create (UDPCreate, UDPCreate2) and Destroy (UDPDestroy) the object
// owns the subscription table, the hidden window and the request sender;
// outside that span every export does nothing and returns its usual value,
// and a second Create does nothing.  Create reads "<dir>\Pulocfg.ini" and the
// trace switches of Morvex.ini (section DEBUG_PULO), makes the hidden window
// on the calling thread and loads the packet layout.
//
// The advise lock serialises Advise and Unadvise; the hidden window's data
// lock serialises the receive path.  Both are recursive, so a receiver may
// subscribe or cancel while it handles a delivery.  Every other call is meant
// for the thread that created the feed.  TheApp() is the instance the exports
// use; tests may make their own.
#ifndef PULO_REALTIME_APP_H_
#define PULO_REALTIME_APP_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "realtime_window.h"
#include "request_sender.h"
#include "subscription_table.h"
#include "trace_log.h"
#include "winport/os/sync.h"

namespace pulo {

class RealtimeApp {
 public:
  // The host and port UDPCreate2 is given.
  struct Endpoint {
    std::string host;
    std::string port;
  };

  RealtimeApp() = default;
  ~RealtimeApp() { Destroy(); }
  RealtimeApp(const RealtimeApp&) = delete;
  RealtimeApp& operator=(const RealtimeApp&) = delete;

  void SetConfigDirectory(std::string_view directory) { config_directory_ = directory; }
  void Create(const std::optional<Endpoint>& endpoint = std::nullopt);
  void Destroy();

  void Advise(winport::HWND window, int id, std::string_view packet, std::string_view field,
              std::string_view code_list);
  void Unadvise(winport::HWND window, int id, std::string_view packet, std::string_view field,
                std::string_view code_list);
  winport::HWND SetSocketHandle(winport::HWND communication_window);
  void SendCode();
  void PropertySet();
  void SetTraceSwitch(bool on);
  std::uint8_t SetFlag(std::uint8_t flag);

  SubscriptionTable* table() { return table_.get(); }
  RealtimeWindow* window() { return window_.get(); }
  RequestSender* sender() { return sender_.get(); }
  TraceFlags& trace_flags() { return trace_flags_; }
  winport::HWND comm_window() const { return comm_window_; }

 private:
  void ReadSettings(const std::optional<Endpoint>& endpoint, std::string& layout_path);

  winport::CriticalSection advise_lock_;
  std::string config_directory_;
  TraceFlags trace_flags_;
  winport::HWND comm_window_ = 0;
  std::unique_ptr<RealtimeWindow> window_;
  std::unique_ptr<RequestSender> sender_;
  std::unique_ptr<SubscriptionTable> table_;
};

// The application object of the loaded library.
RealtimeApp& TheApp();

}  // namespace pulo

#endif  // PULO_REALTIME_APP_H_
