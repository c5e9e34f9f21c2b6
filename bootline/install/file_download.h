// Putting a downloaded file in place: the gateway sends each file as a zip in
// file-data packets; once its last block is in, the zip is written to the
// temporary file "<application folder>/Temp/temp.zip" and unpacked into the
// folder its name points to.
//
// The file name comes from the server, so its folder must stay inside the
// install folders: the application folder, the common folder ("vqcommon/...")
// and the check folder beside the application folder ("velcorcheck/...").
// Anything else is refused and nothing is written.  Runs on the gateway
// socket's worker thread.
#ifndef BOOTLINE_INSTALL_FILE_DOWNLOAD_H_
#define BOOTLINE_INSTALL_FILE_DOWNLOAD_H_

#include <optional>
#include <string>
#include <string_view>

#include "gateway/gateway_owner.h"

namespace bootline {

// The folder (Windows path) that the file named `file_name` is unpacked into:
// the part of the name before its last "/", lower-cased, placed by the marker
// it holds.  Nothing when that folder would lie outside the install folders.
std::optional<std::string> TargetFolderFor(std::string_view file_name, const InstallFolders& folders);

// Writes `zip` to the temporary zip and unpacks it into the file's folder
// (creating that folder, one level, when missing), then deletes the temporary
// zip and tells the owner that files arrived.  A file that a list line
// describes (GatewayOwner::ListedFile) is unpacked into a folder beside the
// files first and put in place, under its name or as its "_" copy, only when
// its size and CRC match the line: a damaged download leaves the installed
// copy as it was.  A name that is refused or a
// temporary zip that cannot be written (a full disk, say) marks a zip error
// on the owner, logs why and installs nothing; no part of the temporary zip
// is left behind.  True when the zip was unpacked.
bool InstallDownloadedFile(std::string_view file_name, ByteView zip, GatewayOwner& owner);

}  // namespace bootline

#endif  // BOOTLINE_INSTALL_FILE_DOWNLOAD_H_
