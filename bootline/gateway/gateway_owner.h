// What the gateway socket asks of the window that owns it.
//
// The login window creates one CTcp per connection and hands itself in as the
// owner.  The socket's worker thread calls these operations while it handles
// packets, so an implementation must allow calls from that thread: flags and
// counters it shares with its own thread must be atomic or locked.  The owner
// outlives the socket.
//
// The groups follow the launcher's modules: socket events and the request
// table (routing), the debug viewer, the session cipher, the download
// progress display and the file installation.
#ifndef BOOTLINE_GATEWAY_GATEWAY_OWNER_H_
#define BOOTLINE_GATEWAY_GATEWAY_OWNER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/comms_debug_link.h"
#include "gateway/gateway_packet.h"
#include "gateway/request_table.h"
#include "winport/base/types.h"

namespace bootline {

// Where downloaded files may go, as Windows paths without a trailing
// separator.
struct InstallFolders {
  std::string application;  // the folder of the program file
  std::string parent;       // the application folder's parent
  std::string common;       // the terminal's common folder

  // The launcher's settings file.
  std::string CommsIni() const { return application + "\\System\\Comms.ini"; }
};

// A file as a list line names it.
struct ListEntry {
  std::string path;  // trimmed and lower-cased
  std::string crc;   // the 8 characters of the CRC column, as written
  std::uint64_t size = 0;
};

class GatewayOwner {
 public:
  virtual ~GatewayOwner() = default;

  // The login window: socket events are posted to it, message boxes belong
  // to it.
  virtual winport::HWND LoginWindow() const = 0;
  virtual CRequestDataObList& RequestTable() = 0;
  virtual const CommsDebugLink& DebugLink() const = 0;
  // A closed socket needs a new key exchange on the next connection.
  virtual void ClearHello0Sent() = 0;
  // Shows an OK box captioned with the application's title on the login
  // window's thread, later; returns at once.  The worker never shows a box
  // itself, so it never waits for the user.
  virtual void PostMessageBox(std::string text) = 0;

  // The session cipher.  OnKeyReply handles a key-exchange block and returns
  // false when the exchange failed (the TR walk then ends).  DecipherTrData
  // returns nothing when the data does not decipher.
  virtual bool EncryptionOn() const = 0;
  virtual bool OnKeyReply(const TrHeader& header, ByteView data) = 0;
  virtual std::optional<Bytes> DecipherTrData(ByteView data) = 0;

  // The download progress display.
  virtual bool ProgressEnabled() const = 0;
  virtual bool ProgressRunning() const = 0;
  virtual void StartProgress() = 0;
  virtual void SetOverallPos(int percent) = 0;
  virtual void SetProgressText(int index, const std::string& text) = 0;
  virtual void SetFilePos(int percent) = 0;

  // File installation.
  virtual InstallFolders Folders() const = 0;
  // True when the user cancelled the downloads or the login flow.
  virtual bool DownloadsCancelled() const = 0;
  // Counts one more zip extraction and returns the new count.
  virtual int CountExtraction() = 0;
  virtual void SetZipError() = 0;
  // A line for the version log (written only when the log is switched on).
  virtual void WriteVersionLog(std::string_view text) = 0;
  // The list line the file requested as `zip_name` must match to be put in
  // place; nothing for a file that no list line describes.
  virtual std::optional<ListEntry> ListedFile(std::string_view zip_name) const = 0;
  virtual void SetFilesReceived() = 0;
  virtual void SignalDownloadComplete() = 0;
};

}  // namespace bootline

#endif  // BOOTLINE_GATEWAY_GATEWAY_OWNER_H_
