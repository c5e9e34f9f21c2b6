/*
 * Implements the recording screen: each bus message is stored, then answered by the test's
 * handler, or with 0 if none is set.
 */
#include "screen_bus.h"

namespace quotehub::testing {

std::int32_t RecordingScreen::OnScreenMessage(addon::TPloverBaseEx* sender, std::int32_t code, std::int32_t p4,
                                              std::int32_t p5, void* p6, void* p7) {
  const BusMessage message{sender, code, p4, p5, p6, p7};
  // Stored before the handler runs, so messages from reentrant calls come after it. The handler
  // gets the local copy, because such calls may reallocate the vector.
  messages.push_back(message);
  return on_message ? on_message(message) : 0;
}

std::vector<BusMessage> RecordingScreen::Of(std::int32_t code) const {
  std::vector<BusMessage> found;
  for (const BusMessage& m : messages) {
    if (m.code == code) found.push_back(m);
  }
  return found;
}

std::vector<std::int32_t> RecordingScreen::Codes() const {
  std::vector<std::int32_t> codes;
  for (const BusMessage& m : messages) codes.push_back(m.code);
  return codes;
}

}  // namespace quotehub::testing
