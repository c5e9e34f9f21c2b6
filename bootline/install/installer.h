// Putting an update in place after its files arrived: the launcher's own
// files (received under "_" names) replace the old ones, the self-check
// program's folder moves beside the application folder, downloaded controls
// are registered and the user's copies of replaced screens are deleted.
//
// A file a list line describes is put in place or registered only when its
// size and file CRC match the line (the download steps drop the others
// first).  A control registers itself: it is loaded as a library and its
// DllRegisterServer runs.  Window thread, through the host; files and folders
// wait and retry on winport's clock.
#ifndef BOOTLINE_INSTALL_INSTALLER_H_
#define BOOTLINE_INSTALL_INSTALLER_H_

#include <string>
#include <string_view>
#include <vector>

#include "install/install_host.h"

namespace bootline {

// Replaces the launcher's own files named in "$initrsc.lst" by their "_"
// copies.  1 when every copy was put in place (or there was nothing to do),
// 0 when one could not be or did not match its line.
int InstallOwnFiles(InstallHost& host);

// Moves "VelcorCheck" from the application folder to its parent, or deletes
// the application folder's copy when the parent has one.
void MoveCheckFolder(const InstallFolders& folders);

// Registers the controls and libraries among `files` (list paths, in order);
// `tradestation_installed` is IsTradeStationInstalled at start-up.  Each runs
// its DllRegisterServer with its own folder current; a negative result logs
// "Error", a file that is missing logs "Error Code=2" and one that cannot be
// loaded "Error Code=193".  Result 1.
int RegisterControls(InstallHost& host, const std::vector<std::string>& files, bool tradestation_installed);

// Deletes the user's copy ("_u.vqs") of each screen in `screens`.  Result 1.
int DeleteUserScreens(InstallHost& host, const std::vector<std::string>& screens);

// Deletes a list path's file, retrying once after a failure.
void DeleteListFile(const InstallFolders& folders, std::string_view list_path);

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_INSTALLER_H_
