// CShareMem: the launcher's view of the named shared memory "VQShareMemMap"
// that carries the login record to the main program.
//
// Constructing it opens the mapping, or creates it (65 zeroed bytes) when no
// other process holds it; it stays mapped until Close or destruction.  The
// mapping is private to the current user: it is created owner-only, and one
// that belongs to another user is refused, so Read and Write then fail and the
// launcher goes on with its working copy.  The record has no lock: the
// launcher writes it whole before it starts the program that reads it.  Use
// from one thread.
#ifndef BOOTLINE_SHARE_MEM_H_
#define BOOTLINE_SHARE_MEM_H_

#include <optional>

#include "bootline/login_record.h"
#include "winport/os/shared_memory.h"

namespace bootline {

class CShareMem {
 public:
  CShareMem() { Open(); }
  virtual ~CShareMem() { Close(); }
  CShareMem(const CShareMem&) = delete;
  CShareMem& operator=(const CShareMem&) = delete;

  void Open();
  // 1 with the shared record copied into `record`, 0 when nothing is mapped.
  int Read(LoginShareRecord& record) const;
  // 1 with `record` written to the shared bytes, 0 when nothing is mapped.
  int Write(const LoginShareRecord& record);
  // 1 when a mapping was closed, 0 when nothing was open.
  int Close();

  bool is_open() const { return view_.has_value(); }

 private:
  std::optional<winport::SharedMemory> view_;
};

}  // namespace bootline

#endif  // BOOTLINE_SHARE_MEM_H_
