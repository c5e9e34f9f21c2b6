// CBootlineApp, the launcher's application object: it starts the process
// (InitInstance), runs the login window modally and ends (ExitInstance).
//
// It holds the shared memory of the login record from its construction to its
// destruction, and its working copy of the record: zero at a normal start,
// read from the shared memory (restart count raised by one) when the command
// line is exactly "/R", the restart after a self-update.  One per process, on
// the user interface thread.
#ifndef BOOTLINE_APP_BOOTLINE_APP_H_
#define BOOTLINE_APP_BOOTLINE_APP_H_

#include <string>

#include "bootline/login_record.h"
#include "bootline/share_mem.h"
#include "winport/base/types.h"

namespace bootline {

inline constexpr const char* kWindowClassName = "Bootline";
inline constexpr winport::UINT IDI_BOOTLINE = 152;

class CBootlineApp {
 public:
  // `command_line`: the arguments after the program name, as the system gave
  // them.
  explicit CBootlineApp(std::string command_line);
  virtual ~CBootlineApp() = default;
  CBootlineApp(const CBootlineApp&) = delete;
  CBootlineApp& operator=(const CBootlineApp&) = delete;

  // The start sequence; always FALSE, so the process ends when the login
  // window closes.
  virtual winport::BOOL InitInstance();
  // The program's exit code: 0 when the login window started the main
  // program, 1 when it did not (the user closed it, or the flow failed).
  virtual int ExitInstance();

  const LoginShareRecord& login_record() const { return m_LoginRecord; }
  CShareMem& share_mem() { return share_mem_; }

 private:
  // Posts WM_CLOSE to a window captioned "Quillon Login" and waits 500 ms,
  // as long as one exists, three times at most.
  void CloseOlderLoginWindows();

  CShareMem share_mem_;
  LoginShareRecord m_LoginRecord;
  const std::string command_line_;
  bool class_registered_ = false;
  bool main_program_started_ = false;
};

// True when the socket layer can open a socket (AfxSocketInit's part here).
bool SocketLayerStart();

}  // namespace bootline

#endif  // BOOTLINE_APP_BOOTLINE_APP_H_
