// The exported functions: thin calls into the application object.
#include "pulo/pulo.h"
#include "realtime_app.h"

namespace {

std::string_view Text(const char* text) { return text == nullptr ? std::string_view{} : std::string_view(text); }

}  // namespace

int PuloInit(int value) { return value; }
int PuloTerm(int, int) { return 1; }
int PuloConnect(int, int, int) { return 1; }
int PuloClose(int, int, int) { return 1; }

int PuloAdvise(int, winport::HWND component, int id, const char* packet, const char* field, const char* code_list) {
  pulo::TheApp().Advise(component, id, Text(packet), Text(field), Text(code_list));
  return 1;
}

int PuloUnadvise(int, winport::HWND component, int id, const char* packet, const char* field,
                 const char* code_list) {
  pulo::TheApp().Unadvise(component, id, Text(packet), Text(field), Text(code_list));
  return 1;
}

int PuloRequest(void* object, int, int, int, int, int) { return object == nullptr ? 0 : 1; }
void PuloPropertySet() { pulo::TheApp().PropertySet(); }
void PuloTraceOn() { pulo::TheApp().SetTraceSwitch(true); }
void PuloTraceOff() { pulo::TheApp().SetTraceSwitch(false); }

winport::HWND PuloSetSocketHandle(winport::HWND communication_window) {
  return pulo::TheApp().SetSocketHandle(communication_window);
}

void PuloSendCode() { pulo::TheApp().SendCode(); }
std::uint8_t PuloSetFlag(std::uint8_t flag) { return pulo::TheApp().SetFlag(flag); }
void UDPCreate() { pulo::TheApp().Create(); }
void UDPDestroy() { pulo::TheApp().Destroy(); }

void UDPCreate2(const char* host, const char* port) {
  pulo::TheApp().Create(pulo::RealtimeApp::Endpoint{std::string(Text(host)), std::string(Text(port))});
}

void SetPuloIniCfgPath(const char* directory) { pulo::TheApp().SetConfigDirectory(Text(directory)); }
