// The order keys and an input method's answers reach a window in, for the
// three kinds of method: none using the key, one answering while filtering,
// and one answering later (fcitx5), which puts unused keys back.
#include "ime_key_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winport/ui/key_codes.h"

namespace winport::display {
namespace {

KeyEvent Key(int vk, bool down, char32_t character = 0) {
  KeyEvent key;
  key.vk = vk;
  key.down = down;
  key.character = character;
  return key;
}

KeyId Id(int keycode, std::uint32_t time, bool down) { return {keycode, time, down}; }

// What the window got, one word an event: "G" a key down, "^G" its release,
// "*G" a down the method took, "[text]" a composition, "=text" a commit.
class ImeKeyOrderTest : public ::testing::Test {
 protected:
  ImeKeyOrder order_{[this](DisplayEvent&& event) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
      got_.push_back(std::string(key->taken_by_ime ? "*" : key->down ? "" : "^") + static_cast<char>(key->vk));
    } else if (const auto* preedit = std::get_if<ImePreeditEvent>(&event)) {
      got_.push_back("[" + preedit->text + "]");
    } else if (const auto* commit = std::get_if<ImeCommitEvent>(&event)) {
      got_.push_back("=" + commit->text);
    }
  }};

  // One pass through the filter, with what the method says meanwhile.
  void Filter(const KeyEvent& key, KeyId id, bool taken, std::vector<DisplayEvent> answers = {}) {
    order_.BeginFilter();
    for (DisplayEvent& answer : answers) order_.Answer(std::move(answer));
    order_.EndFilter(key, id, taken);
  }

  std::vector<std::string> got_;
};

TEST_F(ImeKeyOrderTest, KeyTheMethodLeavesArrivesAsItIs) {
  Filter(Key(VK_LEFT, true), Id(113, 1, true), false);
  Filter(Key(VK_LEFT, false), Id(113, 2, false), false);
  EXPECT_EQ(got_, (std::vector<std::string>{"%", "^%"}));
}

TEST_F(ImeKeyOrderTest, KeyThatCommitsItsOwnCharacterWhileFilteredIsThatKey) {
  Filter(Key('A', true, U'a'), Id(38, 1, true), true, {ImeCommitEvent{0, "a"}});
  EXPECT_EQ(got_, (std::vector<std::string>{"A"}));
}

TEST_F(ImeKeyOrderTest, TextCommittedWhileFilteringComesAfterItsTakenKey) {
  Filter(Key('E', true, U'e'), Id(26, 1, true), true, {ImeCommitEvent{0, "é"}});
  EXPECT_EQ(got_, (std::vector<std::string>{"*E", "=é"}));
}

TEST_F(ImeKeyOrderTest, KeyTakenForLaterWaitsUntilALaterKeyComesBack) {
  // g (composed), its release put back, space (commits and is put back).
  Filter(Key('G', true, U'g'), Id(42, 1, true), true);
  order_.Answer(ImePreeditEvent{0, "ㅎ", 1});
  Filter(Key('G', false, U'g'), Id(42, 2, false), true);
  EXPECT_EQ(got_, (std::vector<std::string>{"[ㅎ]"}));

  Filter(Key('G', false, U'g'), Id(42, 2, false), false);  // put back
  Filter(Key(VK_SPACE, true, U' '), Id(65, 3, true), true);
  order_.Answer(ImeCommitEvent{0, "한"});
  order_.Answer(ImePreeditEvent{0, "", 0});
  Filter(Key(VK_SPACE, true, U' '), Id(65, 3, true), true, {ImeCommitEvent{0, " "}});  // put back, typed
  EXPECT_EQ(got_, (std::vector<std::string>{"[ㅎ]", "*G", "^G", "=한", "[]", " "}));
}

TEST_F(ImeKeyOrderTest, PutBackKeyKeepsWhatItHadWhenItFirstCame) {
  KeyEvent first = Key('A', true, U'a');
  first.repeat = false;
  Filter(first, Id(38, 1, true), true);
  KeyEvent again = first;
  again.repeat = true;  // the key looked held when it came back
  order_.BeginFilter();
  order_.EndFilter(again, Id(38, 1, true), false);
  ASSERT_EQ(got_, (std::vector<std::string>{"A"}));
}

TEST_F(ImeKeyOrderTest, FlushPassesKeysTheMethodKeptWithoutAWord) {
  Filter(Key('G', true), Id(42, 1, true), true);
  Filter(Key('G', false), Id(42, 2, false), true);
  order_.Flush();
  EXPECT_EQ(got_, (std::vector<std::string>{"*G", "^G"}));
  order_.Flush();
  EXPECT_EQ(got_.size(), 2u);
}

TEST_F(ImeKeyOrderTest, MethodThatNeverAnswersCannotHoldKeysWithoutBound) {
  for (std::uint32_t time = 1; time <= 100; ++time) Filter(Key('G', true), Id(42, time, true), true);
  EXPECT_EQ(got_.size(), 100u - 64u);
}

}  // namespace
}  // namespace winport::display
