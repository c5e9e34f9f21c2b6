// Korean input through fcitx5's Hangul engine, as a person types it, and
// plain keys through the same input method while Hangul is off.
#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "winport/ui/key_codes.h"

namespace winport::testing {
namespace {

// Types Latin keys at the X server and checks what the driver reports: composition text, committed
// syllables and plain keys. The fixture starts the input method before the driver, then shows and
// focuses one window for each test. Events wait in a log; taking one removes it, so whatever a
// test drains at the end was not expected or came twice.
constexpr DisplayWindow kWindow = 0x2001;
constexpr POINT kPlace{200, 150};

// The program's one input method, started before its driver (GTK reads the
// session bus and the module when it starts).
HangulInputMethod* Method(XServer& server) {
  // Started on the first call and kept for the whole run. A failed start is kept as null too and
  // is not tried again.
  static const std::unique_ptr<HangulInputMethod> method = HangulInputMethod::Start(server.display());
  return method.get();
}

class GtkImeScreenTest : public ScreenTest {
 protected:
  Environment DriverEnvironment(XServer& server) override {
    HangulInputMethod* method = Method(server);
    // Without an input method the driver still gets the ordinary environment, so SetUp can go on
    // to skip the test.
    return method != nullptr ? method->environment() : ScreenTest::DriverEnvironment(server);
  }

  void SetUp() override {
    ScreenTest::SetUp();
    // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
    // asked for here before the server is used.
    if (IsSkipped() || HasFatalFailure()) return;
    if (Method(*server_) == nullptr) GTEST_SKIP() << "no fcitx5 with its Hangul engine";
    ShowPicture(kWindow, kPlace, TestPicture(160, 120), "한글 입력");
    Focus(kWindow);
  }

  std::optional<ImePreeditEvent> Preedit(const std::string& text) {
    // The text must match exactly; an empty text finds the end of a composition.
    return events_.Take<ImePreeditEvent>([&](const ImePreeditEvent& p) { return p.text == text; });
  }
  std::optional<ImeCommitEvent> Commit() { return events_.Take<ImeCommitEvent>(); }
  void TypeKeys(std::string_view keys) {
    // The cast keeps a byte above 0x7F from turning negative before it is widened to a key symbol.
    for (const char c : keys) server_->TapKey(static_cast<std::uint8_t>(c));
  }
};

TEST_F(GtkImeScreenTest, HangulIsComposedInlineAndCommittedInOrder) {
  ASSERT_TRUE(Method(*server_)->Activate());
  // On the two-set Korean layout g, k, s give ㅎ, ㅏ, ㄴ and r, m, f give ㄱ, ㅡ, ㄹ. The r cannot join
  // 한, so it commits that syllable and starts the next; the space commits 글.
  TypeKeys("gksrmf ");
  for (const char* composing : {"ㅎ", "하", "한"}) EXPECT_TRUE(Preedit(composing)) << composing;
  const auto first = Commit();
  for (const char* composing : {"ㄱ", "그", "글"}) EXPECT_TRUE(Preedit(composing)) << composing;
  const auto second = Commit();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->text, "한");
  EXPECT_EQ(second->text, "글");
  EXPECT_EQ(first->window, kWindow);
  EXPECT_TRUE(Preedit(""));  // the composition ended

  // Each letter reached the window once, as a key the method took; the
  // space, which the method gave back, as itself.
  for (const int vk : {'G', 'K', 'S', 'R', 'M', 'F'}) {
    const auto key = events_.Take<KeyEvent>([vk](const KeyEvent& k) { return k.down && k.vk == vk; });
    ASSERT_TRUE(key) << static_cast<char>(vk);
    EXPECT_TRUE(key->taken_by_ime);
  }
  const auto space = events_.Take<KeyEvent>([](const KeyEvent& k) { return k.down && k.vk == VK_SPACE; });
  ASSERT_TRUE(space);
  EXPECT_FALSE(space->taken_by_ime);
  EXPECT_EQ(space->character, U' ');
  server_->TapKey('a');  // a later key: everything before it has been answered
  ASSERT_TRUE(events_.Take<ImePreeditEvent>([](const ImePreeditEvent& p) { return p.text == "ㅁ"; }));
  // The later A was never taken from the log, so it is the one key press allowed here.
  for (const DisplayEvent& event : events_.Drain()) {
    const auto* key = std::get_if<KeyEvent>(&event);
    if (key != nullptr && key->down && key->vk != 'A') ADD_FAILURE() << "key " << key->vk << " came twice";
  }
}

TEST_F(GtkImeScreenTest, ResetCommitsTheSyllableBeingComposed) {
  ASSERT_TRUE(Method(*server_)->Activate());
  TypeKeys("gks");
  // Waiting for the full syllable matters: a reset sent earlier could find less of it composed.
  ASSERT_TRUE(Preedit("한"));
  driver_->ResetIme(kWindow);
  const auto commit = Commit();
  ASSERT_TRUE(commit);
  EXPECT_EQ(commit->text, "한");
}

TEST_F(GtkImeScreenTest, KeysPassThroughWhileHangulIsOff) {
  TypeKeys("ab");
  for (const int vk : {'A', 'B'}) {
    const auto key = events_.Take<KeyEvent>([vk](const KeyEvent& k) { return k.down && k.vk == vk; });
    ASSERT_TRUE(key) << static_cast<char>(vk);
    EXPECT_FALSE(key->taken_by_ime);
    // The virtual key is the capital's code, and setting bit 0x20 gives the small letter: 0x41
    // becomes 0x61.
    EXPECT_EQ(key->character, static_cast<char32_t>(vk | 0x20));
  }
  // The release of the last key typed marks the end of the input, so a repeated press would
  // already be in the log.
  const auto release = events_.Take<KeyEvent>([](const KeyEvent& k) { return !k.down && k.vk == 'B'; });
  ASSERT_TRUE(release);
  for (const DisplayEvent& event : events_.Drain()) {
    if (const auto* key = std::get_if<KeyEvent>(&event); key != nullptr && key->down) {
      ADD_FAILURE() << "key " << key->vk << " came twice";
    }
  }
}

TEST_F(GtkImeScreenTest, DisabledInputMethodLetsKeysPast) {
  ASSERT_TRUE(Method(*server_)->Activate());
  // Hangul stays active, so only the disabling explains why g arrives as a letter and not as ㅎ.
  driver_->EnableIme(kWindow, false);
  TypeKeys("g");
  const auto key = events_.Take<KeyEvent>([](const KeyEvent& k) { return k.down && k.vk == 'G'; });
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->taken_by_ime);
  EXPECT_EQ(key->character, U'g');
}

}  // namespace
}  // namespace winport::testing
