/*
 * Routes a search result in two passes, first gathering the windows of each market, then calling
 * them with the full or filtered data.
 */
#include "result_router.h"

#include "pickscan/search_common.h"

namespace pickscan {

namespace {

// Positions match the slots of targets_; '0' must stay first, because Route gives slot 0 the
// unfiltered body.
constexpr std::array<char, 3> kMarkets = {kMarketAll, kMarketOne, kMarketTwo};

}  // namespace

void ResultRouter::Route(const SearchResult& result, const TVLSearchList& conditions, const Deliver& deliver) {
  const int index = conditions.CodeOf(result.code);
  if (index < 0) return;
  for (std::size_t market = 0; market < kMarkets.size(); ++market) {
    conditions[index].GetHandleList(kMarkets[market], targets_[market], false);
  }

  for (winport::HWND window : targets_[0]) deliver(window, result.body);
  for (std::size_t market = 1; market < kMarkets.size(); ++market) {
    if (targets_[market].Count() == 0) continue;
    const std::size_t size = FilterResultByMarket(result, kMarkets[market], filtered_);
    for (winport::HWND window : targets_[market]) deliver(window, std::span(filtered_).first(size));
  }
}

}  // namespace pickscan
