// The sinks that stand for the sound card behind a wave-out device.
#include <array>
#include <string>
#include <string_view>

#include "winport/wave_out.h"

namespace winport {

namespace {

// RIFF header: "RIFF" size "WAVE", a 16-byte "fmt " chunk, then "data" size.
constexpr std::size_t kWavHeaderSize = 44;
// The sizes are not known when the header is written, so Play fills them in at these offsets.
constexpr std::uint64_t kRiffSizeOffset = 4;
constexpr std::uint64_t kDataSizeOffset = 40;

// Writes the lowest byte first: 0x1234 in two bytes becomes 0x34, 0x12. Bits above `size` bytes
// are dropped, and `at` must have room for `size` bytes.
void PutLittleEndian(std::uint8_t* at, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::array<std::uint8_t, kWavHeaderSize> WavHeader(const WAVEFORMATEX& format) {
  // Elements without an initializer are zero, so both size fields start at 0.
  std::array<std::uint8_t, kWavHeaderSize> header{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                                  'f', 'm', 't', ' '};
  // The chunk's length covers the six fields that follow, from offset 20 to 35.
  PutLittleEndian(&header[16], 16, 4);
  PutLittleEndian(&header[20], format.wFormatTag, 2);
  PutLittleEndian(&header[22], format.nChannels, 2);
  PutLittleEndian(&header[24], format.nSamplesPerSec, 4);
  PutLittleEndian(&header[28], format.nAvgBytesPerSec, 4);
  PutLittleEndian(&header[32], format.nBlockAlign, 2);
  PutLittleEndian(&header[34], format.wBitsPerSample, 2);
  header[36] = 'd';
  header[37] = 'a';
  header[38] = 't';
  header[39] = 'a';
  return header;
}

std::string SizeBytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  PutLittleEndian(reinterpret_cast<std::uint8_t*>(bytes.data()), value, 4);
  return bytes;
}

}  // namespace

WavFileSink::~WavFileSink() { Close(); }

bool WavFileSink::Open(const WAVEFORMATEX& format) {
  // A file from an earlier opening is ended first. If this opening then fails, file_ stays null
  // and Play does nothing.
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
  // Stored once the header is written, so Play cannot add data to a file without one.
  file_ = std::move(*opened);
  return true;
}

void WavFileSink::Play(std::span<const std::uint8_t> bytes, std::int64_t) {
  if (!file_) return;
  std::size_t written = 0;
  file_->Append(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &written);
  // Counts the bytes reported as written, not those asked for, so the sizes match the data after a
  // short write.
  data_bytes_ += static_cast<std::uint32_t>(written);
  // Complete sizes after every buffer, so a file read while playing goes on,
  // or left by a program that never closes its device, is whole.
  file_->WriteAt(kRiffSizeOffset, SizeBytes(static_cast<std::uint32_t>(kWavHeaderSize - 8) + data_bytes_));
  // After 1000 data bytes this field holds 1000 and the RIFF size 1036, which also counts the 36
  // header bytes behind its own field.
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
  // Buffers captured earlier are kept: neither Open nor Close empties buffers_.
  open_ = true;
  return true;
}

void CaptureWaveSink::Play(std::span<const std::uint8_t> bytes, std::int64_t at_ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The bytes are copied because the span only borrows the caller's memory.
    buffers_.push_back(Buffer{at_ms, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  }
  // Wakes all waiters, since they may wait for different counts, and does so after the lock is
  // released so that they can take it.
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

// Returns true once at least `count` buffers are stored, at once if they already are, and false if
// the timeout ends first. The wait releases the mutex, so Play can add buffers meanwhile.
bool CaptureWaveSink::WaitForBuffers(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return played_.wait_for(lock, timeout, [&] { return buffers_.size() >= count; });
}

}  // namespace winport
