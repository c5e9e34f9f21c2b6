// The account list and the display forms of account numbers.
#include "terminal/userstore/account_data.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

// Checks two things: an account list keyed by normalised account numbers, and the formatting of a
// number through a mask. The first test adds accounts out of order, copies the list midway, then
// clears and refills the original, so the later checks compare two independent states. The second
// is a plain table of inputs and shown forms and shares nothing with the first.
TEST(AccountDataTest, AccountsAreFoundByNumberWhateverTheOrderTheyCameIn) {
  CAccountData list;
  list.AddAccount("3333333331", ACCOUNT_DATA{"", "C", "", "", "", "", "", "", "", "3"});
  list.AddAccount("111-11-11131", ACCOUNT_DATA{"", "A", "", "", "", "", "", "", "", "1"});
  list.AddAccount("2222222231", ACCOUNT_DATA{"", "B", "", "", "", "", "", "", "", "2"});
  // The leading space is ignored just as the dashes of "111-11-11131" are, so the count stays 3,
  // position 1 is kept, and the name and multiplier are both overwritten.
  list.AddAccount(" 1111111131", ACCOUNT_DATA{"", "A2", "", "", "", "", "", "", "", ""});  // replaces A in its place
  const CAccountData copy = list;
  list.AddAccount("0000000031", ACCOUNT_DATA{"", "Z", "", "", "", "", "", "", "", "9"});
  list.Clear();
  list.AddAccount("4444444431", ACCOUNT_DATA{"", "D", "", "", "", "", "", "", "", "4"});

  ASSERT_EQ(copy.GetAccountCount(), 3) << "a copy keeps what the list held when it was made";
  EXPECT_EQ(copy.GetSeqAccount(0), "3333333331");
  EXPECT_EQ(copy.GetSeqAccount(1), "1111111131");
  EXPECT_EQ(copy.GetSeqAccount(2), "2222222231");
  // A stored multiplier comes back as it is, even when empty (A2), while an account missing from
  // the list answers "1" and an empty name.
  const struct {
    const char* asked;
    const char* name;
    const char* multiplier;
  } cases[] = {
      {"1111111131", "A2", ""}, {"111-11-11131", "A2", ""}, {"2222222231", "B", "2"}, {"3333333331", "C", "3"},
      {"0000000031", "", "1"},  {"4444444431", "", "1"},    {"", "", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(copy.GetAccountName(c.asked), c.name);
    EXPECT_EQ(copy.GetAccountMultiplier(c.asked), c.multiplier);
  }
  ASSERT_EQ(list.GetAccountCount(), 1);
  EXPECT_EQ(list.GetAccountName("4444444431"), "D");
  EXPECT_EQ(list.GetAccountName("3333333331"), "");
}

TEST(AccountDataTest, DisplayFormsFollowTheMask) {
  struct Case {
    const char* name;
    const char* account;
    const char* mask;
    const char* shown;
  };
  // In the last row the three places of "##-#" take 1, 2 and 3, and the digits left over, 45, are
  // appended, giving 12-345.
  const Case cases[] = {
      {"ten digits", "1234567831", "###-##-######", "123-45-67831"},
      {"default mask", "1234567831", "", "123-45-67831"},
      {"dashes in the input", "123-45-67831", "###-##-######", "123-45-67831"},
      {"longer than the mask", "12345", "##-#", "12-345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaskAccount(c.account, c.mask), c.shown);
  }
}

}  // namespace
}  // namespace terminal
