// A GatewayOwner that keeps nothing: no windows, no files, no display.  For
// the fuzz targets and benchmarks, which run packets through the processor
// millions of times and must not grow.
#ifndef BOOTLINE_TESTING_NULL_OWNER_H_
#define BOOTLINE_TESTING_NULL_OWNER_H_

#include "gateway/gateway_owner.h"
#include "gateway/packet_processor.h"

namespace bootline::testing {

class NullOwner : public GatewayOwner {
 public:
  winport::HWND LoginWindow() const override { return 0; }
  CRequestDataObList& RequestTable() override { return requests; }
  const CommsDebugLink& DebugLink() const override { return debug_link; }
  void ClearHello0Sent() override {}
  void PostMessageBox(std::string) override {}
  bool EncryptionOn() const override { return encryption; }
  bool OnKeyReply(const TrHeader& header, ByteView) override { return header.minor_id == 1; }
  // Deciphering drops the last byte, so a shorter plain text is exercised.
  std::optional<Bytes> DecipherTrData(ByteView data) override {
    return Bytes(data.begin(), data.end() - (data.empty() ? 0 : 1));
  }
  bool ProgressEnabled() const override { return true; }
  bool ProgressRunning() const override { return true; }
  void StartProgress() override {}
  void SetOverallPos(int) override {}
  void SetProgressText(int, const std::string&) override {}
  void SetFilePos(int) override {}
  InstallFolders Folders() const override { return {}; }
  bool DownloadsCancelled() const override { return true; }
  int CountExtraction() override { return 0; }
  void SetZipError() override {}
  void WriteVersionLog(std::string_view) override {}
  std::optional<ListEntry> ListedFile(std::string_view) const override { return std::nullopt; }
  void SetFilesReceived() override {}
  void SignalDownloadComplete() override {}

  CRequestDataObList requests;
  CommsDebugLink debug_link;
  bool encryption = false;
};

// A connection that drops what is sent.
class NullLink : public PacketProcessor::Link {
 public:
  int Send(ByteView bytes) override { return static_cast<int>(bytes.size()); }
  void ReportClosed() override { ++closed; }
  int closed = 0;
};

}  // namespace bootline::testing

#endif  // BOOTLINE_TESTING_NULL_OWNER_H_
