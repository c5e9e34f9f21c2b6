// The subscription lists: reference counts, markets and look-ups.
#include "search_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace pickscan {
namespace {

using winport::HWND;

std::vector<HWND> Handles(const HandleList& list) { return {list.begin(), list.end()}; }

// Add returns the subscription's index, not its count, so the second Add of window 11 in market
// '1' gives 0 again while ref_count rises to 2. Unregist returns the references left, and 0 also
// when nothing matched.
TEST(SearchItemTest, SameWindowAndMarketCountsUpAndDownAgain) {
  TVLSearchItem item(100);
  EXPECT_EQ(item.Add(11, '1'), 0);
  EXPECT_EQ(item.Add(11, '1'), 0);
  EXPECT_EQ(item.Add(11, '2'), 1) << "another market is another subscription";
  EXPECT_EQ(item[0].ref_count, 2);

  EXPECT_EQ(item.Unregist(11, '1'), 1);
  EXPECT_EQ(item.Count(), 2);
  EXPECT_EQ(item.Unregist(11, '1'), 0);
  EXPECT_EQ(item.Count(), 1) << "a count below 1 deletes the subscription at once";
  EXPECT_EQ(item.Unregist(11, '1'), 0) << "nothing matches any more";
  EXPECT_EQ(item.Unregist(99, '2'), 0);
  EXPECT_EQ(item.Count(), 1);
}

// TVLSearchData lists its count, window and market in that order. Add raises window 1's count to
// 2. The insert of window 2 moves it to index 1, and the last insert merges there, giving 3,
// instead of taking index 0.
TEST(SearchItemTest, ReadySubscriptionsMergeWithAMatchingOne) {
  TVLSearchItem item(5);
  item.Add(1, '0');
  EXPECT_EQ(item.Add(std::make_unique<TVLSearchData>(TVLSearchData{1, 1, '0'})), 0);
  item.Insert(0, std::make_unique<TVLSearchData>(TVLSearchData{1, 2, '1'}));
  item.Insert(0, std::make_unique<TVLSearchData>(TVLSearchData{1, 1, '0'}));
  ASSERT_EQ(item.Count(), 2);
  EXPECT_EQ(item[0].window, 2u);
  EXPECT_EQ(item[1].ref_count, 3);

  TVLSearchItem copy;
  copy.Assign(item);
  EXPECT_EQ(copy.code(), 5);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[1].ref_count, 3);
}

// One market shared by all subscriptions is requested as it is, and a mixture or any '0' becomes
// '0'. With no subscription the result is the zero byte, not the character '0'.
TEST(SearchItemTest, RequestedMarketFollowsTheLiveSubscriptions) {
  struct Case {
    const char* name;
    std::vector<char> markets;
    char expected;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"market one", {'1'}, '1'},
      {"market two twice", {'2', '2'}, '2'},
      {"both markets", {'1', '2'}, '0'},
      {"all markets", {'0'}, '0'},
      {"one and all", {'1', '0'}, '0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVLSearchItem item(1);
    HWND window = 100;
    // Each market gets a window of its own, so {'2', '2'} makes two subscriptions and not one with
    // a count of 2.
    for (char market : c.markets) item.Add(window++, market);
    EXPECT_EQ(item.GetReqMarketType(), c.expected);
  }
}

TEST(SearchItemTest, LookUpsByMarket) {
  TVLSearchItem item(1);
  item.Add(10, '1');
  item.Add(20, '0');
  item.Add(30, '1');
  HandleList list;
  // The stale 99 shows that passing false empties the list first. Passing true appends, and the
  // result is the list's whole size: 2 handles kept and 1 added give 3.
  list.Add(99);
  EXPECT_EQ(item.GetHandleList('1', list, false), 2);
  EXPECT_EQ(Handles(list), (std::vector<HWND>{10, 30}));
  EXPECT_EQ(item.GetHandleList('0', list, true), 3);
  EXPECT_EQ(Handles(list), (std::vector<HWND>{10, 30, 20}));
  EXPECT_EQ(item.GetHandleList(kAnyMarket, list, false), 3);
  EXPECT_EQ(item.CountBy('1'), 2);
  EXPECT_EQ(item.CountBy(kAnyMarket), 3);
  EXPECT_TRUE(item.IsExists('0'));
  // Markets are matched literally here: the '0' subscription does not count as one for '2'.
  EXPECT_FALSE(item.IsExists('2'));
}

TEST(SearchListTest, OneItemPerCodeRemovedWhenItsLastSubscriptionGoes) {
  TVLSearchList list;
  list.Regist(100, 1, '1');
  list.Regist(200, 2, '2');
  list.Regist(100, 3, '0');
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CodeOf(200), 1);
  EXPECT_EQ(list.CodeOf(300), -1);
  // Code 200 exists already, so Add returns its index and adds nothing. Code 300 is new and goes
  // in at index 2 without subscriptions.
  EXPECT_EQ(list.Add(200), 1);
  EXPECT_EQ(list.Add(TVLSearchItem(300)), 2);

  EXPECT_EQ(list.Unregist(300, 1, '1'), 0);
  EXPECT_EQ(list.Count(), 2) << "an item without subscriptions goes as soon as it is unregistered from";
  EXPECT_EQ(list.Unregist(100, 1, '1'), 0);
  EXPECT_TRUE(list.IsExists(100, '0')) << "the market-'0' window still follows 100";
  EXPECT_EQ(list.Unregist(100, 3, '0'), 0);
  EXPECT_EQ(list.CodeOf(100), -1);
  EXPECT_EQ(list.Unregist(999, 1, '1'), 0);
}

TEST(SearchListTest, LookUpsAcrossCodes) {
  TVLSearchList list;
  list.Regist(100, 1, '1');
  list.Regist(200, 2, '2');
  list.Regist(200, 1, '1');
  // Code 0 searches the items of all codes, while 100 and 200 below ask for one item.
  EXPECT_TRUE(list.IsExists(0, '2'));
  EXPECT_FALSE(list.IsExists(100, '2'));
  EXPECT_TRUE(list.IsExists(200, kAnyMarket));
  HandleList handles;
  EXPECT_EQ(list.GetHandleList('1', handles, false), 2);
  // Window 1 follows both codes and is listed once for each, so callers of this look-up must
  // expect duplicates.
  EXPECT_EQ(Handles(handles), (std::vector<HWND>{1, 1}));
}

TEST(SearchListTest, InsertKeepsCodesUniqueAndAssignCopies) {
  TVLSearchList list;
  list.Regist(100, 1, '1');
  // Code 100 is already listed, so this item is dropped and the old one keeps its subscription.
  // Code 50 is new and pushes 100 to index 1.
  list.Insert(0, std::make_unique<TVLSearchItem>(100));
  list.Insert(0, std::make_unique<TVLSearchItem>(50));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].code(), 50);
  EXPECT_EQ(list[1].Count(), 1);

  TVLSearchList copy;
  copy.Assign(list);
  // This removes the item for 100 from the original, so the copy passes only if Assign copied the
  // subscriptions themselves.
  list.Unregist(100, 1, '1');
  EXPECT_TRUE(copy.IsExists(100, '1')) << "the copy owns subscriptions of its own";
}

}  // namespace
}  // namespace pickscan
