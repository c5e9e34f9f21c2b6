// Strategies: CStrategyData (the 32 fields of one strategy) and CStrategyList,
// the process-wide list of the user's strategies.
//
// The list is filled by CUserDataMng::LoadStrategyList and kept in step with
// the store by CUserDataMng's strategy calls; GetStrategy hands out the list's
// own objects, which stay valid until the list is reloaded or the strategy is
// deleted.  A forced-square mark (SquaredToday) holds for the day it was set:
// the list keeps that day and reads a mark of an earlier day as 0, so a
// screen that runs past midnight squares a strategy again the next day.  UI
// thread only.
#ifndef TERMINAL_USERSTORE_STRATEGY_DATA_H_
#define TERMINAL_USERSTORE_STRATEGY_DATA_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

class CStrategyData {
 public:
  CStrategyData() = default;
  explicit CStrategyData(std::string name) : Name(std::move(name)) {}

  std::string Name;
  std::string Group;
  std::string Mode;               // "자동", "반자동", "보류"
  std::string MarketOrderType;
  std::string MarketBuyDelta;
  std::string MarketSellDelta;
  std::string StopOrderType;
  std::string StopPriceType;
  std::string StopBuyDelta;
  std::string StopSellDelta;
  std::string LimitOrderType;
  std::string LimitPriceType;
  std::string LimitBuyDelta;
  std::string LimitSellDelta;
  std::string Symbol;
  std::string Comment;
  int ReOrderOn = 0;
  std::string ReOrderNewWait;
  std::string ReOrderModifyWait;
  std::string ReOrderSpare;
  std::string ModifyOrderType;
  std::string FinalOrderType;
  std::string ModifyPriceType;
  std::string FinalPriceType;
  int SignalWaitOn = 0;
  std::string SignalWait;
  int ForcedSquareOn = 0;
  std::string ForcedSquareHour;
  std::string ForcedSquareMinute;
  int SquaredToday = 0;
  std::string LinkMode;           // "신규연결", "연속연결" or ""
  int LinkStarted = 0;
};

class CStrategyList {
 public:
  static CStrategyList& Instance();

  int GetCount() const { return static_cast<int>(strategies_.size()); }
  // "" past the end.
  std::string GetStrategyName(int index) const;
  // The list's own record, or null.  A mark of an earlier day is cleared.
  CStrategyData* GetStrategy(std::string_view name) const;
  // 1 when a strategy of that name is listed, else 0.
  int FindStrategy(std::string_view name) const { return GetStrategy(name) ? 1 : 0; }
  // Stores `record` as the strategy `name` (list and store); 1 on success.
  // `record` may be the list's own object.
  int UpdateStrategy(std::string_view name, const CStrategyData& record);

  // The data store's side: the list as loaded, in store order.
  void Reset(std::vector<CStrategyData> strategies);
  void Put(const CStrategyData& record);
  void Remove(std::string_view name);

 private:
  // Keeps the day of a new mark, or forgets the day of a cleared one.
  void NoteMark(const CStrategyData& record, bool was_marked);

  std::vector<std::unique_ptr<CStrategyData>> strategies_;
  // "%Y%m%d" of each strategy's forced-square mark; reading a strategy may
  // clear a stale mark, hence mutable.
  mutable std::map<std::string, std::string, std::less<>> squared_days_;
};

}  // namespace terminal

#endif  // TERMINAL_USERSTORE_STRATEGY_DATA_H_
