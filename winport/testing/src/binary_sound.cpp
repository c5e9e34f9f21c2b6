// Every test binary that links winport_testing plays its sound into a
// NullWaveSink unless a test installs a sink of its own: tests need no sound
// card and never sound on the desktop of the person running them.
#include <gtest/gtest.h>

#include <memory>

#include "winport/audio/wave_out.h"

namespace winport::testing {
namespace {

class BinarySound : public ::testing::Environment {
 public:
  void SetUp() override { SetWaveOutSink(std::make_shared<NullWaveSink>()); }
  void TearDown() override { UseDesktopSound(); }
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const kBinarySound = ::testing::AddGlobalTestEnvironment(new BinarySound);

}  // namespace
}  // namespace winport::testing
