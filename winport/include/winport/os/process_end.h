// Asking another process to end, and watching it go.
//
// RequestProcessExit asks a process of this user to end the way a program
// ends by itself (it may still clean up), where TerminateProcess (process.h)
// ends it at once.  IsProcessRunning tells whether a process still runs (a
// process that has ended but was not yet collected by its parent counts as
// ended).  Both may be called from any thread.
#ifndef WINPORT_PROCESS_END_H_
#define WINPORT_PROCESS_END_H_

#include "winport/os/process.h"

namespace winport {

// False when there is no such process or it cannot be asked.
bool RequestProcessExit(ProcessId pid);
bool IsProcessRunning(ProcessId pid);

}  // namespace winport

#endif  // WINPORT_PROCESS_END_H_
