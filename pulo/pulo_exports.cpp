// The exported functions: thin calls into the application object.  Each runs
// inside GuardExport: an exception becomes a line on the debug output and the
// export's failure value (0, or the usual value of an export that has no
// other), and never reaches the terminal.
#include "pulo/pulo.h"
#include "realtime_app.h"

namespace {

// A string_view must not be built from a null pointer, so null becomes an empty view here. The
// result borrows the caller's buffer and copies nothing.
std::string_view Text(const char* text) { return text == nullptr ? std::string_view{} : std::string_view(text); }

}  // namespace

using winport::GuardExport;

// The argument is also the failure value, so the caller gets its own number back either way.
int PuloInit(int value) {
  return GuardExport("PuloInit", value, [&] { return value; });
}
// Answers 1 without touching the application object, as PuloConnect and PuloClose do.
int PuloTerm(int, int) {
  return GuardExport("PuloTerm", 1, [] { return 1; });
}
int PuloConnect(int, int, int) {
  return GuardExport("PuloConnect", 1, [] { return 1; });
}
int PuloClose(int, int, int) {
  return GuardExport("PuloClose", 1, [] { return 1; });
}

// The result 1 says only that nothing was thrown: without a feed the application ignores the call,
// and 1 is still returned.
int PuloAdvise(int, winport::HWND component, int id, const char* packet, const char* field, const char* code_list) {
  return GuardExport("PuloAdvise", 0, [&] {
    pulo::TheApp().Advise(component, id, Text(packet), Text(field), Text(code_list));
    return 1;
  });
}

int PuloUnadvise(int, winport::HWND component, int id, const char* packet, const char* field,
                 const char* code_list) {
  return GuardExport("PuloUnadvise", 0, [&] {
    pulo::TheApp().Unadvise(component, id, Text(packet), Text(field), Text(code_list));
    return 1;
  });
}

// The object is only compared with null, never dereferenced.
int PuloRequest(void* object, int, int, int, int, int) {
  return GuardExport("PuloRequest", 0, [&] { return object == nullptr ? 0 : 1; });
}
void PuloPropertySet() {
  GuardExport("PuloPropertySet", [] { pulo::TheApp().PropertySet(); });
}
void PuloTraceOn() {
  GuardExport("PuloTraceOn", [] { pulo::TheApp().SetTraceSwitch(true); });
}
void PuloTraceOff() {
  GuardExport("PuloTraceOff", [] { pulo::TheApp().SetTraceSwitch(false); });
}

// Zero covers three cases: an exception, a zero window handle and no feed.
winport::HWND PuloSetSocketHandle(winport::HWND communication_window) {
  return GuardExport("PuloSetSocketHandle", winport::HWND{0},
                     [&] { return pulo::TheApp().SetSocketHandle(communication_window); });
}

void PuloSendCode() {
  GuardExport("PuloSendCode", [] { pulo::TheApp().SendCode(); });
}
// Works without a feed, because the flag is kept in the application object.
std::uint8_t PuloSetFlag(std::uint8_t flag) {
  return GuardExport("PuloSetFlag", std::uint8_t{0}, [&] { return pulo::TheApp().SetFlag(flag); });
}
void UDPCreate() {
  GuardExport("UDPCreate", [] { pulo::TheApp().Create(); });
}
void UDPDestroy() {
  GuardExport("UDPDestroy", [] { pulo::TheApp().Destroy(); });
}

// The texts are copied into an Endpoint that owns them. Passing one, even with empty strings,
// keeps the HOST and PORT settings from being read.
void UDPCreate2(const char* host, const char* port) {
  GuardExport("UDPCreate2", [&] {
    pulo::TheApp().Create(pulo::RealtimeApp::Endpoint{std::string(Text(host)), std::string(Text(port))});
  });
}

// The settings are read while the feed is created, so the folder has to be named before UDPCreate
// or UDPCreate2 to count for that feed.
void SetPuloIniCfgPath(const char* directory) {
  GuardExport("SetPuloIniCfgPath", [&] { pulo::TheApp().SetConfigDirectory(Text(directory)); });
}
