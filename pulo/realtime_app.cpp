/*
 * Owns the hidden window, the request sender and the subscription table, and passes the exported
 * calls on to them. Create builds all three and Destroy drops them. Whether the window or the
 * table exists is the test for a live feed, which turns calls outside its life into no-ops.
 */
#include "realtime_app.h"

#include "winport/os/ini.h"
#include "winport/base/text.h"

namespace pulo {

namespace {

constexpr char kSection[] = "PULO";
constexpr char kTraceFile[] = "Morvex.ini";  // a bare name: the Windows folder's file
constexpr char kTraceSection[] = "DEBUG_PULO";
constexpr std::string_view kTraceOn = "12";

// The default "#" never equals "12", so a missing entry reads as off.
bool TraceSwitch(const char* key) {
  return winport::GetProfileText(kTraceSection, key, "#", kTraceFile) == kTraceOn;
}

}  // namespace

void RealtimeApp::ReadSettings(const std::optional<Endpoint>& endpoint, std::string& layout_path) {
  // The settings file has a fixed name, while its CFG-FILE entry names the layout file in the same
  // folder. Without that entry both are one file, as Windows ignores case in names.
  const std::string file = config_directory_ + "\\Pulocfg.ini";
  const std::string layout_name = winport::GetProfileText(kSection, "CFG-FILE", "pulocfg.ini", file, 128);
  layout_path = winport::Format("%s\\%s", config_directory_.c_str(), layout_name.c_str());
  // An endpoint replaces port and host together; the layout name and connection type still come
  // from the file.
  if (endpoint) {
    window_->port = endpoint->port;
    window_->host = endpoint->host;
  } else {
    window_->port = winport::GetProfileText(kSection, "PORT", "5425", file, 32);
    window_->host = winport::GetProfileText(kSection, "HOST", "127.0.0.1", file, 128);
  }
  window_->connection_type = winport::GetProfileText(kSection, "CONNECT-TYPE", "UDP", file, 128);
  // Overwrites a value that SetFlag stored before creation.
  trace_flags_.registration = TraceSwitch("STEP") ? 1 : 0;
  trace_flags_.timing = TraceSwitch("STEPC") ? 1 : 0;
}

void RealtimeApp::Create(const std::optional<Endpoint>& endpoint) {
  // A second call changes nothing, and its endpoint is ignored until Destroy has run.
  if (window_) return;
  window_ = std::make_unique<RealtimeWindow>(*this);
  sender_ = std::make_unique<RequestSender>(trace_flags_);
  // Needs the window's layout and the sender, hence the order of these three steps.
  table_ = std::make_unique<SubscriptionTable>(window_->layout().root, *sender_, trace_flags_);
  comm_window_ = 0;
  std::string layout_path;
  ReadSettings(endpoint, layout_path);
  // A failure here does not undo the creation: the objects stay, and a retry needs Destroy first.
  if (window_->CreateHidden() && window_->LoadLayoutFile(layout_path)) {
    window_->connection_type = winport::ToUpperAscii(window_->connection_type);
  }
}

void RealtimeApp::Destroy() {
  // The window goes first, so no message reaches a table that is gone.
  window_.reset();
  table_.reset();
  sender_.reset();
}

void RealtimeApp::Advise(winport::HWND window, int id, std::string_view packet, std::string_view field,
                         std::string_view code_list) {
  if (!table_) return;
  // Unadvise takes the same lock, so the two never change the table at once.
  winport::CriticalSection::Lock lock(advise_lock_);
  table_->Advise(window, id, packet, field, code_list);
}

void RealtimeApp::Unadvise(winport::HWND window, int id, std::string_view packet, std::string_view field,
                           std::string_view code_list) {
  if (!table_) return;
  winport::CriticalSection::Lock lock(advise_lock_);
  table_->Unadvise(window, id, packet, field, code_list);
}

winport::HWND RealtimeApp::SetSocketHandle(winport::HWND communication_window) {
  // A refused call leaves the earlier communication window in place.
  if (communication_window == 0 || !window_) return 0;
  comm_window_ = communication_window;
  sender_->set_comm_window(communication_window);
  return window_->hwnd();
}

void RealtimeApp::SendCode() {
  if (table_) table_->SendCodes();
}

void RealtimeApp::PropertySet() {
  if (window_) window_->ShowSettings();
}

void RealtimeApp::SetTraceSwitch(bool on) {
  if (window_) window_->set_trace_switch(on);
}

std::uint8_t RealtimeApp::SetFlag(std::uint8_t flag) {
  trace_flags_.registration = flag;
  return flag;
}

RealtimeApp& TheApp() {
  // Never destroyed: the library's end must not touch windows after the
  // platform layer is gone.
  static RealtimeApp* app = new RealtimeApp;
  return *app;
}

}  // namespace pulo
