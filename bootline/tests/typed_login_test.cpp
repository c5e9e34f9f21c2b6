// The credentials an unattended run types into the login window.
#include "app/typed_login.h"

#include <gtest/gtest.h>

namespace bootline {
namespace {

// Only the first blank separates, so "hong01 pw 12" gives the password "pw 12" with its blank
// kept. If the blank is missing or either side of it is empty, there are no credentials at all.
TEST(TypedLoginTest, CredentialsAreTheIdAndThePasswordAfterTheFirstBlank) {
  struct Case {
    const char* text;
    std::optional<TypedCredentials> expected;
  };
  const Case cases[] = {
      {"hong01 pw1234", TypedCredentials{"hong01", "pw1234"}},
      {"hong01 pw 12", TypedCredentials{"hong01", "pw 12"}},
      {"hong01", std::nullopt},
      {" pw1234", std::nullopt},
      {"hong01 ", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TypedCredentials> parsed = ParseTypedCredentials(c.text);
    // Stops on a mismatch, so the expected value is read below only when it exists.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->user_id, c.expected->user_id);
      EXPECT_EQ(parsed->password, c.expected->password);
    }
  }
}

}  // namespace
}  // namespace bootline
