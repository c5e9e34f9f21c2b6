// A stand-in for the terminal around the feed: its communication window,
// which takes the feed's requests and sends real-time records back the way
// the terminal does (window messages, no socket), and component windows that
// subscribe and keep what they are delivered.  Everything runs on the test's
// thread.
#ifndef PULO_TESTS_TERMINAL_HOST_H_
#define PULO_TESTS_TERMINAL_HOST_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "delivery_block.h"
#include "winport/ui/window.h"

namespace pulo::testing {

// "%04d" of the data's length plus three, the packet name, the data.
std::string MakeRecord(std::string_view packet, std::string_view data);

class CommunicationWindow : public winport::Window {
 public:
  ~CommunicationWindow() override;
  bool CreateTopLevel();

  // The texts of UM_RT_REQUEST, in arrival order.
  std::vector<std::string> requests;
  // Whether each request arrived zero-terminated and of the length given.
  bool requests_well_formed = true;

  // Sends a record to the feed's hidden window as the terminal does.
  void SendByCopyData(winport::HWND hidden, std::string_view record);
  void SendByMessage(winport::HWND hidden, std::string_view record);

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
};

class ComponentWindow : public winport::Window {
 public:
  struct Delivered {
    std::string packet;
    std::string code;
  };

  ~ComponentWindow() override;
  bool CreateTopLevel();
  bool CreateChildOf(winport::HWND parent);

  std::vector<DeliveryBlock> blocks;
  std::vector<std::uintptr_t> entry_ids;  // wParam of each block
  std::vector<Delivered> delivered;       // UM_RT_DELIVERED
  std::vector<std::string> child_data;    // UM_RT_CHILD_DATA
  int bad_blocks = 0;                     // blocks that did not decode
  int closes = 0;                         // WM_CLOSE received
  // Called with each block as it arrives, so a test can call back into the feed.
  std::function<void(const DeliveryBlock&)> on_block;

  winport::LRESULT WindowProc(winport::UINT message, winport::WPARAM wParam, winport::LPARAM lParam) override;
};

}  // namespace pulo::testing

#endif  // PULO_TESTS_TERMINAL_HOST_H_
