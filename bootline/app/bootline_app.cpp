/*
 * Runs the launcher's start and end around one modal login window. InitInstance closes older login
 * windows, registers the window class, tries the socket layer and then blocks in the dialog. A
 * failed step returns early. ExitInstance works from two flags that InitInstance sets, so an early
 * return needs no cleanup of its own and gives exit code 1.
 */
#include "app/bootline_app.h"

#include "app/login_dlg.h"
#include "app/res_text.h"
#include "winport/shell/message_box.h"
#include "winport/ui/message_loop.h"
#include "winport/net/socket.h"
#include "winport/ui/window.h"
#include "winport/ui/window_class.h"

namespace bootline {

using namespace winport;

namespace {

constexpr int kCloseAttempts = 3;
constexpr DWORD kCloseWaitMs = 500;

}  // namespace

bool SocketLayerStart() {
  AsyncSocket probe;
  return probe.Create();
}

CBootlineApp::CBootlineApp(std::string command_line) : command_line_(std::move(command_line)) {}

void CBootlineApp::CloseOlderLoginWindows() {
  for (int attempt = 0; attempt < kCloseAttempts; ++attempt) {
    // Searched afresh on each attempt, since the window found before may be gone by now. Three
    // waits of 500 ms delay the start by about 1.5 seconds; after that it goes on even if a window
    // remains.
    const HWND older = FindWindow(nullptr, kLoginCaption);
    if (older == 0) return;
    PostMessage(older, WM_CLOSE);
    // The wait keeps this thread's messages running, so a window of this
    // process gets its WM_CLOSE too.
    PumpUntil([] { return false; }, kCloseWaitMs);
  }
}

BOOL CBootlineApp::InitInstance() {
  if (command_line_ == "/R") {
    share_mem_.Read(m_LoginRecord);
    // Raises the working copy only: a count of 1 read from the shared memory becomes 2 here and is
    // not written back at this point.
    ++m_LoginRecord.nRestartCount;
  }
  CloseOlderLoginWindows();

  WNDCLASS window_class;
  window_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  window_class.icon_resource = IDI_BOOTLINE;
  window_class.cursor = IDC_ARROW;
  window_class.background = COLOR_WINDOW + 1;
  window_class.class_name = kWindowClassName;
  if (RegisterClass(window_class) == 0) return FALSE;
  class_registered_ = true;

  if (!SocketLayerStart()) {
    AfxMessageBox(LoadResText(IDS_SOCKET_INIT_FAILED), MB_OK);
    return FALSE;
  }

  CLoginDlg login(kApplicationFolder, m_LoginRecord);
  login.DoModal();
  main_program_started_ = login.main_program_started();
  return FALSE;
}

int CBootlineApp::ExitInstance() {
  if (class_registered_) UnregisterClass(kWindowClassName);
  class_registered_ = false;
  return main_program_started_ ? 0 : 1;
}

}  // namespace bootline
