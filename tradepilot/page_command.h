// UM_PAGE_COMMAND (0x464): the commands by which the screen's windows and the
// data store's ready-order queue drive each other, with the texts some of
// them carry.  A text in lParam is valid only during the call.
//
// Codes per receiver:
//   TradepilotView, batch dialogs:  7 send the window's ready orders (1)
//   StrategyEditorDlg:  0 reload groups and strategies; 1 "SAVESTRATEGY" save
//                       (0 when not saved); 2 show a strategy (name or none)
//   StrategyGroupDlg:   1 "SAVEGROUP" save (0 when not saved); 2 show again
//   OrderLogDlg:        0 server check; 2 reload today; 3 add / 4 update the
//                       row of a CRequestOrder; 5 refill strategies; 6 accounts
//   MultiBalanceDlg, StrategyInfoDlg: 5, 6 refill their lists
#ifndef TRADEPILOT_PAGE_COMMAND_H_
#define TRADEPILOT_PAGE_COMMAND_H_

#include <string_view>

#include "terminal/messages.h"

namespace tradepilot {

using terminal::UM_PAGE_COMMAND;

enum PageCommand : winport::WPARAM {
  kPageReload = 0,
  kPageSave = 1,
  kPageShow = 2,
  kPageAddOrder = 3,
  kPageUpdateOrder = 4,
  kPageRefillStrategies = 5,
  kPageRefillAccounts = 6,
  kPageSendReadyOrders = 7,
};

inline constexpr std::string_view kSaveStrategyCommand = "SAVESTRATEGY";
inline constexpr std::string_view kSaveGroupCommand = "SAVEGROUP";

// Names of the pages in the utility library's window registry.
inline constexpr std::string_view kStrategyEditorName = "StrategyEditorDlg";
inline constexpr std::string_view kStrategyGroupName = "StrategyGroupDlg";

}  // namespace tradepilot

#endif  // TRADEPILOT_PAGE_COMMAND_H_
