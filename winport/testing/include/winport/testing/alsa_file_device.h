// An ALSA playback device that writes what it is given to a file, set up
// from a private ALSA configuration for as long as a test needs it: the
// configuration (one device, kDeviceName, ALSA's file plugin over its null
// device) is the only one ALSA reads while ALSA_CONFIG_PATH names it, so
// nothing reaches a sound card.  The variable's previous value comes back
// when it dies.  Make and destroy it on the test's thread, with no sound
// device open.
#ifndef WINPORT_TESTING_ALSA_FILE_DEVICE_H_
#define WINPORT_TESTING_ALSA_FILE_DEVICE_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace winport::testing {

class AlsaFileDevice {
 public:
  static constexpr const char* kDeviceName = "quillon_test_file";

  // The device writes raw samples to `folder`/played.raw.
  explicit AlsaFileDevice(const std::filesystem::path& folder)
      : config_(folder / "asound.conf"), played_(folder / "played.raw") {
    std::ofstream(config_) << "pcm." << kDeviceName << " {\n  type file\n  slave { pcm { type null } }\n  file \""
                           << played_.string() << "\"\n  format \"raw\"\n}\n";
    if (const char* path = ::getenv("ALSA_CONFIG_PATH")) previous_ = path;
    ::setenv("ALSA_CONFIG_PATH", config_.c_str(), 1);
  }
  ~AlsaFileDevice() {
    if (previous_) ::setenv("ALSA_CONFIG_PATH", previous_->c_str(), 1);
    else ::unsetenv("ALSA_CONFIG_PATH");
  }
  AlsaFileDevice(const AlsaFileDevice&) = delete;
  AlsaFileDevice& operator=(const AlsaFileDevice&) = delete;

  // Every byte the device was given so far.
  std::string Played() const {
    std::ifstream in(played_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path config_;
  std::filesystem::path played_;
  std::optional<std::string> previous_;
};

}  // namespace winport::testing

#endif  // WINPORT_TESTING_ALSA_FILE_DEVICE_H_
