// The sinks that stand for the sound card behind a wave-out device.
#include <array>
#include <string>
#include <string_view>

#include "winport/base/bytes.h"
#include "winport/audio/wave_out.h"

namespace winport {

namespace {

// The RIFF header, little-endian: "RIFF" (4) | RIFF size (4) | "WAVE" (4) |
// "fmt " (4) | 16, the chunk's size (4) | format tag (2) | channels (2) |
// samples per second (4) | bytes per second (4) | block align (2) |
// bits per sample (2) | "data" (4) | data size (4).
constexpr std::size_t kWavHeaderSize = 44;
constexpr std::uint64_t kRiffSizeOffset = 4;
constexpr std::uint64_t kDataSizeOffset = 40;

std::array<std::uint8_t, kWavHeaderSize> WavHeader(const WAVEFORMATEX& format) {
  std::array<std::uint8_t, kWavHeaderSize> header{};
  PutText(header, Field{0, 4}, "RIFF");
  PutText(header, Field{8, 8}, "WAVEfmt ");
  little_endian::Store32(header, 16, 16);
  little_endian::Store16(header, 20, format.wFormatTag);
  little_endian::Store16(header, 22, format.nChannels);
  little_endian::Store32(header, 24, format.nSamplesPerSec);
  little_endian::Store32(header, 28, format.nAvgBytesPerSec);
  little_endian::Store16(header, 32, format.nBlockAlign);
  little_endian::Store16(header, 34, format.wBitsPerSample);
  PutText(header, Field{36, 4}, "data");
  return header;
}

std::string SizeBytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  little_endian::Store32(bytes, 0, value);
  return bytes;
}

}  // namespace

WavFileSink::~WavFileSink() { Close(); }

bool WavFileSink::Open(const WAVEFORMATEX& format) {
  Close();
  FileResult<std::unique_ptr<WritableFile>> opened =
      GetFileSystem().OpenForWriting(path_, FileMode::kShared, OpenFor::kOverwriting);
  if (!opened.ok()) return false;
  data_bytes_ = 0;
  const auto header = WavHeader(format);
  if (!(*opened)->Append(std::string_view(reinterpret_cast<const char*>(header.data()), header.size())).ok()) {
    (*opened)->Close();
    return false;
  }
  file_ = std::move(*opened);
  return true;
}

void WavFileSink::Play(std::span<const std::uint8_t> bytes, std::int64_t) {
  if (!file_) return;
  std::size_t written = 0;
  file_->Append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &written);
  data_bytes_ += static_cast<std::uint32_t>(written);
  // Complete sizes after every buffer, so a file read while playing goes on,
  // or left by a program that never closes its device, is whole.
  file_->WriteAt(kRiffSizeOffset, SizeBytes(static_cast<std::uint32_t>(kWavHeaderSize - 8) + data_bytes_));
  file_->WriteAt(kDataSizeOffset, SizeBytes(data_bytes_));
}

void WavFileSink::Close() {
  if (!file_) return;
  file_->Close();
  file_.reset();
}

bool CaptureWaveSink::Open(const WAVEFORMATEX& format) {
  std::lock_guard<std::mutex> lock(mutex_);
  format_ = format;
  open_ = true;
  return true;
}

void CaptureWaveSink::Play(std::span<const std::uint8_t> bytes, std::int64_t at_ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    buffers_.push_back(Buffer{at_ms, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  }
  played_.notify_all();
}

void CaptureWaveSink::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
}

std::vector<CaptureWaveSink::Buffer> CaptureWaveSink::buffers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffers_;
}

bool CaptureWaveSink::is_open() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

WAVEFORMATEX CaptureWaveSink::format() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return format_;
}

bool CaptureWaveSink::WaitForBuffers(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return played_.wait_for(lock, timeout, [&] { return buffers_.size() >= count; });
}

}  // namespace winport
