// A screen for the managers' tests: records every bus message it receives
// and answers through a handler the test sets (a key, or a reentrant call).
#ifndef QUOTEHUB_TESTS_SCREEN_BUS_H_
#define QUOTEHUB_TESTS_SCREEN_BUS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "addon/plover_base.h"
#include "addon/testing/reply_bytes.h"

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

using addon::testing::Int32s;
using addon::testing::MiddleHeaderBytes;
using addon::testing::ReplyHeader;

}  // namespace quotehub::testing

#endif  // QUOTEHUB_TESTS_SCREEN_BUS_H_
