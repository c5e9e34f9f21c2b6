// A small screen library for the main program's tests.  Through its own link
// to the terminal's libraries it stores a strategy, starts the registration
// tool as the real screen does, asks the frame to open screen "0520" and then
// to close.
#include "terminal/hostshare/hostshare.h"
#include "terminal/hostshare/screen_exports.h"
#include "terminal/messages.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/user_data_mng.h"
#include "winport/os/clock.h"
#include "winport/os/process.h"

namespace {

using namespace winport;

class TestScreen : public Window {
 public:
  void PostNcDestroy() override { delete this; }
};

}  // namespace

extern "C" HRESULT CreateScreen(Window** host, Window** view, Window* parent, const char*, int, const char*, int) {
  if (!host || !view || !parent) return E_FAIL;
  auto* screen = new TestScreen;
  if (!screen->Create("TestScreen", "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, parent->hwnd(), 999)) {
    delete screen;
    return E_FAIL;
  }
  *host = screen;
  *view = screen;

  terminal::CConfigData::Instance().SetSecurities("Velcor");
  terminal::CConfigData::Instance().SetUserId("user1");
  terminal::CUserDataMng& store = terminal::CUserDataMng::Instance();
  if (store.Init("TSAutoOrder_QZ")) {
    store.InsertStrategy(terminal::CStrategyData("shared-check"), "", "", "Velcor", "user1");
    terminal::CRequestOrder order;
    order.m_strOrderKey = "1";
    order.m_strOrderTime = "20260105090000";
    order.m_strAccount = "1234567831";
    order.m_strPassword = "screenpw";
    order.SetRequestReqult(1);
    order.m_strOrderNo = "4321";
    store.AddOrder(order);
  }

  ProcessOptions tool;
  tool.command_line = "C:\\Program Files\\VelcorCommon\\Regsvr32.exe /s SPR32X60.ocx TSOrder.ocx";
  tool.current_directory = "C:\\Program Files\\VelcorCommon";
  if (auto pid = StartProcess(tool)) WaitForProcess(*pid, INFINITE);

  const HWND frame = terminal::GetFrameWnd(screen->hwnd());
  SendMessage(frame, terminal::UM_OPEN_SCREEN, reinterpret_cast<WPARAM>(""), reinterpret_cast<LPARAM>("0520"));
  PostMessage(frame, WM_CLOSE);
  return S_OK;
}

extern "C" int DestroyScreen(Window* host) {
  if (host && host->hwnd()) DestroyWindow(host->hwnd());  // the window's end deletes the object
  return 0;
}
