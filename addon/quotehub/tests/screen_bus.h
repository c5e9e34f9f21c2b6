// A screen for the managers' tests: records every bus message it receives
// and answers through a handler the test sets (a key, or a reentrant call).
#ifndef QUOTEHUB_TESTS_SCREEN_BUS_H_
#define QUOTEHUB_TESTS_SCREEN_BUS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "addon/plover_base.h"

namespace quotehub::testing {

struct BusMessage {
  addon::TPloverBaseEx* sender;
  std::int32_t code;
  std::int32_t p4;
  std::int32_t p5;
  void* p6;
  void* p7;
};

class RecordingScreen : public addon::TPloverBaseEx {
 public:
  explicit RecordingScreen(std::string folder = {}) { data_folder = std::move(folder); }

  std::int32_t OnScreenMessage(addon::TPloverBaseEx* sender, std::int32_t code, std::int32_t p4, std::int32_t p5,
                               void* p6, void* p7) override;

  // The messages with `code`, in order (their p6 and p7 have expired).
  std::vector<BusMessage> Of(std::int32_t code) const;
  std::vector<std::int32_t> Codes() const;

  std::vector<BusMessage> messages;
  std::function<std::int32_t(const BusMessage&)> on_message;
};

// 40 bytes of a history reply's header of `type` with `middle_count` blocks.
std::string ReplyHeader(std::int32_t type, std::int32_t middle_count);
// One 32-byte middle header.
std::string MiddleHeaderBytes(std::int32_t code, std::uint32_t mask_bytes_be, std::int32_t version,
                              std::int32_t count, std::int32_t data_type);
// Little-endian int32 values back to back.
std::string Int32s(std::initializer_list<std::int32_t> values);

}  // namespace quotehub::testing

#endif  // QUOTEHUB_TESTS_SCREEN_BUS_H_
