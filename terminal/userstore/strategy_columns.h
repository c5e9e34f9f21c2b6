// The strategy table's columns: one per field of CStrategyData, in field
// order, named after the field.  Shared by the schema and the strategy store.
#ifndef TERMINAL_USERSTORE_STRATEGY_COLUMNS_H_
#define TERMINAL_USERSTORE_STRATEGY_COLUMNS_H_

#include <string>

#include "terminal/userstore/strategy_data.h"

namespace terminal {

// Lets code walk the fields of CStrategyData without naming them. Exactly one of `text` and
// `number` is set in a row: readers test `text` and otherwise go through `number`, so a row with
// neither would dereference a null member pointer.
struct StrategyColumn {
  const char* name;
  std::string CStrategyData::*text;  // set for text fields
  int CStrategyData::*number;        // set for integer fields
  // Counted from 0: Name, StrategyGroup and Mode are 0 to 2, and SquaredToday, LinkMode and
  // LinkStarted are 29 to 31. An edit leaves those six as stored, so it cannot clear a
  // forced-square mark.
  bool from_editor;                  // stored by ModifyStrategy (fields 3-28)
};

// StrategyColumnList, StrategyFromRow and BindStrategy walk this array by position, so one order
// serves the column list, the row cells and the bound values. The names go into the SQL unquoted
// and must be plain identifiers; GROUP is an SQL keyword, hence StrategyGroup for the member
// Group. CREATE TABLE IF NOT EXISTS does not alter a table that is already there, so a row added
// here does not by itself add its column to an existing file.
inline const StrategyColumn kStrategyColumns[] = {
    {"Name", &CStrategyData::Name, nullptr, false},
    {"StrategyGroup", &CStrategyData::Group, nullptr, false},
    {"Mode", &CStrategyData::Mode, nullptr, false},
    {"MarketOrderType", &CStrategyData::MarketOrderType, nullptr, true},
    {"MarketBuyDelta", &CStrategyData::MarketBuyDelta, nullptr, true},
    {"MarketSellDelta", &CStrategyData::MarketSellDelta, nullptr, true},
    {"StopOrderType", &CStrategyData::StopOrderType, nullptr, true},
    {"StopPriceType", &CStrategyData::StopPriceType, nullptr, true},
    {"StopBuyDelta", &CStrategyData::StopBuyDelta, nullptr, true},
    {"StopSellDelta", &CStrategyData::StopSellDelta, nullptr, true},
    {"LimitOrderType", &CStrategyData::LimitOrderType, nullptr, true},
    {"LimitPriceType", &CStrategyData::LimitPriceType, nullptr, true},
    {"LimitBuyDelta", &CStrategyData::LimitBuyDelta, nullptr, true},
    {"LimitSellDelta", &CStrategyData::LimitSellDelta, nullptr, true},
    {"Symbol", &CStrategyData::Symbol, nullptr, true},
    {"Comment", &CStrategyData::Comment, nullptr, true},
    {"ReOrderOn", nullptr, &CStrategyData::ReOrderOn, true},
    {"ReOrderNewWait", &CStrategyData::ReOrderNewWait, nullptr, true},
    {"ReOrderModifyWait", &CStrategyData::ReOrderModifyWait, nullptr, true},
    {"ReOrderSpare", &CStrategyData::ReOrderSpare, nullptr, true},
    {"ModifyOrderType", &CStrategyData::ModifyOrderType, nullptr, true},
    {"FinalOrderType", &CStrategyData::FinalOrderType, nullptr, true},
    {"ModifyPriceType", &CStrategyData::ModifyPriceType, nullptr, true},
    {"FinalPriceType", &CStrategyData::FinalPriceType, nullptr, true},
    {"SignalWaitOn", nullptr, &CStrategyData::SignalWaitOn, true},
    {"SignalWait", &CStrategyData::SignalWait, nullptr, true},
    {"ForcedSquareOn", nullptr, &CStrategyData::ForcedSquareOn, true},
    {"ForcedSquareHour", &CStrategyData::ForcedSquareHour, nullptr, true},
    {"ForcedSquareMinute", &CStrategyData::ForcedSquareMinute, nullptr, true},
    {"SquaredToday", nullptr, &CStrategyData::SquaredToday, false},
    {"LinkMode", &CStrategyData::LinkMode, nullptr, false},
    {"LinkStarted", nullptr, &CStrategyData::LinkStarted, false},
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_STRATEGY_COLUMNS_H_
