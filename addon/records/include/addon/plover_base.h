// The screen base class of the add-on's host and the message bus its screens
// and the add-on's managers talk through.
//
// Every screen and the host's main frame derive from TPloverBaseEx; all
// traffic is one virtual call, OnScreenMessage(sender, code, p4, p5, p6, p7),
// with the codes below.  Pointers passed in p6 and p7 are valid only during
// the call.  Everything runs on the host's user-interface thread, and a
// receiver may call back into the sender (reentrantly) from inside the call.
#ifndef ADDON_PLOVER_BASE_H_
#define ADDON_PLOVER_BASE_H_

#include <cstdint>
#include <string>

namespace addon {

struct LoginHostData;

enum BusCode : std::int32_t {
  BUS_INDEX_TICK = 10003,
  BUS_LOGIN_DONE = 10010,
  BUS_STATUS_TEXT = 10011,
  BUS_ENABLE_INPUT = 10012,
  BUS_SET_POINTER = 10020,
  BUS_REQUEST_ACODE = 10053,
  BUS_REAL_CHANGE = 10084,
  BUS_REAL_STOCK_MAIN = 10085,
  BUS_REAL_STOCK = 10090,
  BUS_REAL_INDEX = 10091,
  BUS_REAL_US = 10094,
  BUS_HISTORY_GET_KEY = 10112,
  BUS_HISTORY_KEY = 10113,
  BUS_SEND_MASTER = 10118,
  BUS_SEND_MODIFY = 10119,
  BUS_SEND_CHART = 10120,
  BUS_CHART_REPLY = 10125,
  BUS_SEARCH_GET_KEY = 10152,
  BUS_SEARCH_KEY = 10153,
  BUS_SEND_SEARCH = 10160,
  BUS_SEARCH_REPLY = 10170,
};

class TPloverBaseEx {
 public:
  virtual ~TPloverBaseEx() = default;

  // The bus.  The result is read only for the key requests.
  virtual std::int32_t OnScreenMessage(TPloverBaseEx* sender, std::int32_t code, std::int32_t p4, std::int32_t p5,
                                       void* p6, void* p7) = 0;
  virtual void OnThemeChange(int /*theme*/) {}
  virtual void OnGroupChange(TPloverBaseEx* /*sender*/, int /*group*/, void* /*data*/) {}
  virtual void OnConfigChange(TPloverBaseEx* /*sender*/, const std::string& /*config*/) {}
  // The host shows the screen (its FormShow).
  virtual void Show() {}
  // The main frame's data object for its login form (addon/login_blocks.h);
  // null from every other screen.
  virtual LoginHostData* LoginData() { return nullptr; }

  // The screen's data folder as a Windows path ending in a separator; the
  // add-on's files are this text followed by their names.
  std::string data_folder;
};

}  // namespace addon

#endif  // ADDON_PLOVER_BASE_H_
