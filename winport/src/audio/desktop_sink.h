// The sink a wave-out device plays through when the program uses the
// desktop's sound (the default): made by the ALSA sink's unit, so the device
// table never needs to know which sound system is behind it.
#ifndef WINPORT_SRC_AUDIO_DESKTOP_SINK_H_
#define WINPORT_SRC_AUDIO_DESKTOP_SINK_H_

#include <memory>

namespace winport {

class WaveSink;

std::shared_ptr<WaveSink> MakeDesktopSink();

}  // namespace winport

#endif  // WINPORT_SRC_AUDIO_DESKTOP_SINK_H_
