// Window sharing between the programs of one sandbox.
//
// A program that shares its windows has handles unique within the sandbox;
// the other sharing programs find its top-level windows with FindWindow and
// post or send to them (ui/window.h), and it theirs.
#ifndef WINPORT_WINDOW_SHARING_H_
#define WINPORT_WINDOW_SHARING_H_

namespace winport {

// Makes this program's top-level windows visible to the other sharing
// programs of the sandbox (SandboxRoot() when called) and theirs to this one.
// Call it at start, before windows are made and messages registered.  Between
// programs, messages carry integer parameters, and WM_COPYDATA carries its
// bytes (sent only, never posted; up to 64 MB); a message to a program that
// has ended fails (SendMessage answers 0).  IsWindow, PostMessage,
// SendMessage and SendMessageTimeout reach another program's windows; the
// other window functions see this program's only.  Two sandboxes never see
// each other.  False
// when the sandbox's "messages" folder cannot be made, is not this user's or
// may be entered by others, or all 255 places of the sandbox are taken.
bool ShareWindowsInSandbox();
// Stops sharing (also done when the program ends); windows made while
// sharing keep their handles.
void StopSharingWindows();

}  // namespace winport

#endif  // WINPORT_WINDOW_SHARING_H_
