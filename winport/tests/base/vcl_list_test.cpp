// The VCL-style list: order, look-up by value, owned items, index errors.
#include "winport/base/vcl_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace winport {
namespace {

// Checks the list from three sides: positions and look-ups on plain numbers, the exception text
// for a bad index, and the lifetime of items it owns. Each test builds its own list, so they can
// run in any order.
TEST(VclListTest, KeepsOrderAndFindsByValue) {
  List<int> list;
  EXPECT_EQ(list.Add(10), 0);
  EXPECT_EQ(list.Add(20), 1);
  list.Insert(0, 5);
  // The list holds 5, 10, 20 here, so index 3 equals the count and the insert appends.
  list.Insert(3, 30);
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{5, 10, 20, 30}));
  EXPECT_EQ(list.IndexOf(20), 2);
  EXPECT_EQ(list.IndexOf(99), -1);
  // Remove returns the index the item had, 1 in 5, 10, 20, 30, or -1 once no such value is left.
  EXPECT_EQ(list.Remove(10), 1);
  EXPECT_EQ(list.Remove(10), -1);
  list.Delete(0);
  EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{20, 30}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(VclListTest, IndexOutsideTheListRaisesTheLibrarysError) {
  List<int> list;
  list.Add(1);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* text;
  };
  // With one item, index 1 is already outside for reading and deleting. The insert uses 2, because
  // inserting at the count itself appends.
  const Case cases[] = {
      {"read past the end", [&] { (void)list[1]; }, "List index out of bounds (1)"},
      {"negative index", [&] { (void)list[-1]; }, "List index out of bounds (-1)"},
      {"delete past the end", [&] { list.Delete(1); }, "List index out of bounds (1)"},
      {"insert beyond the end", [&] { list.Insert(2, 0); }, "List index out of bounds (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no error raised";
    } catch (const VclException& error) {
      EXPECT_EQ(error.Message(), c.text);
    }
  }
  // The refused insert and delete must leave the list as it was.
  EXPECT_EQ(list.Count(), 1);
}

// Counts its live instances, to see the list destroy what it owns.
struct Tracked {
  // Inside the body the name means the parameter, which refers to the same counter as the member.
  explicit Tracked(int& live) : live(live) { ++live; }
  ~Tracked() { --live; }
  int& live;
};

TEST(VclListTest, OwnedItemsAreDestroyedWhenDeletedOrWithTheList) {
  int live = 0;
  {
    // The inner scope ends the list's life before the last check.
    List<std::unique_ptr<Tracked>> list;
    list.Add(std::make_unique<Tracked>(live));
    list.Add(std::make_unique<Tracked>(live));
    list.Add(std::make_unique<Tracked>(live));
    list.Delete(1);
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace winport
