// SearchControl's commands that need no connection, and the dispatcher's
// error reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "command_error.h"
#include "failing_allocation.h"
#include "search_client.h"
#include "search_fixture.h"
#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace pickscan {
namespace {

using testing::SearchWindow;

// Control creates the client on demand and TearDown destroys it, so no window list or condition
// passes from one test to the next.
class SearchCommandsTest : public testing::SearchSandboxTest {
 protected:
  void TearDown() override {
    // The client goes first, while the sandbox still stands and before the fixture's windows are
    // destroyed, since it may still list their handles.
    TVLSearchClient::DestroyInstance();
    SearchSandboxTest::TearDown();
  }

  // CreateInstance runs for each command, and the tests rely on it to return the client that
  // already exists: a second SC_REG_HANDLE can answer kResultAlready only if the first one's list
  // survived.
  std::int32_t Control(std::int32_t command, std::int32_t length = 0, std::intptr_t data = 0) {
    return TVLSearchClient::CreateInstance()->Perform(command, length, data);
  }

  SearchWindow first_, second_;
};

// The steps share one client and must run in this order, as each result depends on the list the
// earlier steps left.
TEST_F(SearchCommandsTest, WindowListTakesEachWindowOnce) {
  const struct {
    const char* name;
    std::int32_t command;
    const SearchWindow& window;
    std::int32_t result;
  } steps[] = {
      {"add", SC_REG_HANDLE, first_, kResultOk},
      {"add again", SC_REG_HANDLE, first_, kResultAlready},
      {"add another", SC_REG_HANDLE, second_, kResultOk},
      {"remove", SC_UNREG_HANDLE, first_, kResultOk},
      {"remove again", SC_UNREG_HANDLE, first_, kResultNotListed},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(Control(step.command, 0, step.window.hwnd()), step.result);
  }
  // The steps leave only second_ listed. Adding first_ twice and then sending an unknown command
  // would deliver UM_SEARCH_UNKNOWN twice if the list held a duplicate.
  Control(SC_REG_HANDLE, 0, first_.hwnd());
  Control(SC_REG_HANDLE, 0, first_.hwnd());
  Control(4711);
  EXPECT_EQ(first_.Count(UM_SEARCH_UNKNOWN), 1u) << "a window listed twice hears once";
}

// The client number's four digits and 27 bytes of name make 31, which leaves a closing zero in the
// packet's 32-byte field. A null pointer is refused with length 5 but accepted with length 0, as
// an empty text.
TEST_F(SearchCommandsTest, TextsLongerThan27BytesOrMissingAreRefused) {
  const std::string longest(27, 'u');
  const std::string too_long(28, 'u');
  const struct {
    const char* name;
    std::int32_t length;
    const char* data;
    std::int32_t username_result;
    std::int32_t password_result;
  } cases[] = {
      {"27 bytes", 27, longest.c_str(), kResultOk, kResultOk},
      {"28 bytes", 28, too_long.c_str(), kResultBadUsername, kResultBadPassword},
      {"negative length", -1, longest.c_str(), kResultBadUsername, kResultBadPassword},
      {"no bytes behind the length", 5, nullptr, kResultBadUsername, kResultBadPassword},
      {"empty", 0, nullptr, kResultOk, kResultOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = reinterpret_cast<std::intptr_t>(c.data);
    EXPECT_EQ(Control(SC_USERNAME, c.length, data), c.username_result);
    EXPECT_EQ(Control(SC_PASSWORD, c.length, data), c.password_result);
  }
}

TEST_F(SearchCommandsTest, CommandsWithoutAConnection) {
  Control(SC_REG_HANDLE, 0, first_.hwnd());
  const struct {
    const char* name;
    std::int32_t command;
    std::int32_t result;
  } cases[] = {
      {"registration without a record", SC_REGIST, kResultNoRecord},
      {"unregistration without a record", SC_UNREGIST, kResultNoRecord},
      {"connected?", SC_CONNECTED, 0},
      {"send while not connected", SC_SEND_PACKET, kResultFailed},
      {"unknown command", -7, kResultOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Control(c.command), c.result);
  }
  ASSERT_NE(first_.Last(UM_SEARCH_UNKNOWN), nullptr);
  // The unknown command's number travels in the unsigned wParam, so it is cast back before the
  // comparison. The command itself returned kResultOk, and only this message tells that it was not
  // known.
  EXPECT_EQ(static_cast<std::intptr_t>(first_.Last(UM_SEARCH_UNKNOWN)->wParam), -7);
}

TEST_F(SearchCommandsTest, RegistrationsShorterThanTheirNineByteRecordAreRefused) {
  const auto record = testing::RegistrationRecord(first_.hwnd(), 100, '1');
  const struct {
    const char* name;
    std::int32_t length;
    std::int32_t result;
  } cases[] = {
      {"negative length", -1, kResultNoRecord},
      {"no bytes", 0, kResultNoRecord},
      {"one byte short", 8, kResultNoRecord},
      {"the record", 9, kResultOk},
      {"a record padded to 12 bytes", 12, kResultOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly the bytes the length claims, so a read past them shows under
    // AddressSanitizer.
    std::vector<std::uint8_t> bytes(record.begin(), record.end());
    // Lengths -1 and 0 still get one byte, so data() is not null and the refusal must come from
    // the length. Length 8 cuts off the market byte, and length 12 adds three zeros after the
    // record.
    bytes.resize(static_cast<std::size_t>(std::max(c.length, 1)));
    const auto data = reinterpret_cast<std::intptr_t>(bytes.data());
    EXPECT_EQ(Control(SC_REGIST, c.length, data), c.result);
    EXPECT_EQ(Control(SC_UNREGIST, c.length, data), c.result);
  }
}

// No SC_CONNECT has been sent, so the client is still at its first stage. The whole message list
// is compared, which also proves that no UM_SEARCH_EXCEPTION is sent.
TEST_F(SearchCommandsTest, RaisedErrorAtTheGatewayStageGivesUp) {
  Control(SC_REG_HANDLE, 0, first_.hwnd());
  EXPECT_EQ(Control(SC_RAISE_ERROR), kResultOk);
  ASSERT_EQ(first_.Messages(), std::vector<winport::UINT>{UM_SEARCH_GIVEUP});
  EXPECT_EQ(first_.received[0].wParam, 0u);
  EXPECT_EQ(first_.received[0].lParam, 0);
}

// Only the class library's errors and thrown strings keep their own text. A std::runtime_error
// gives the fallback and not its "x", while an empty VclException stays empty. make_exception_ptr
// takes its argument by value, so "bad thing" is thrown as a const char*.
TEST(CommandErrorTextTest, EachKindOfErrorGivesItsText) {
  const std::string unknown = winport::cp949(u8"알 수 없는 예외발생");
  const struct {
    const char* name;
    std::exception_ptr error;
    std::string text;
  } cases[] = {
      {"class-library error", std::make_exception_ptr(winport::VclException("Regist failed")), "Regist failed"},
      {"class-library error without text", std::make_exception_ptr(winport::VclException("")), ""},
      {"list error", std::make_exception_ptr(winport::ListError("List index out of bounds (3)")),
       "List index out of bounds (3)"},
      {"plain text", std::make_exception_ptr("bad thing"), "bad thing"},
      {"plain string", std::make_exception_ptr(std::string("worse thing")), "worse thing"},
      {"standard error", std::make_exception_ptr(std::runtime_error("x")), unknown},
      {"a number", std::make_exception_ptr(42), unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CommandErrorText(c.error), c.text);
  }
}

TEST_F(SearchCommandsTest, ACommandThatRaisesIsReportedToEveryWindow) {
  Control(SC_REG_HANDLE, 0, first_.hwnd());
  Control(SC_REG_HANDLE, 0, second_.hwnd());
  // The hook throws while the client is delivering the unknown command's message. It lets other
  // messages pass, or the exception report would raise again in the same window.
  first_.on_message = [](winport::UINT message, winport::WPARAM, winport::LPARAM) {
    if (message == UM_SEARCH_UNKNOWN) throw winport::VclException("window failed");
  };
  EXPECT_EQ(Control(999), kResultRaised);
  for (const SearchWindow* window : {&first_, &second_}) {
    const auto* report = window->Last(UM_SEARCH_EXCEPTION);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(std::string(report->data.begin(), report->data.end()), "window failed");
    // wParam is the text's length without a closing zero: "window failed" has 13 characters.
    EXPECT_EQ(report->wParam, 13u);
  }
}

TEST_F(SearchCommandsTest, ConditionListThatCannotGrowRaisesRegistFailed) {
  Control(SC_REG_HANDLE, 0, first_.hwnd());
  const auto record = testing::RegistrationRecord(first_.hwnd(), 100, '1');
  // Armed last, because the next allocation uses it up. SC_REG_HANDLE has already created the
  // client and the record is a std::array, so the failure is left for SC_REGIST.
  testing::FailNextAllocation();
  EXPECT_EQ(Control(SC_REGIST, 9, reinterpret_cast<std::intptr_t>(record.data())), kResultRaised);
  const auto* report = first_.Last(UM_SEARCH_EXCEPTION);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(std::string(report->data.begin(), report->data.end()), "Regist failed");
}

}  // namespace
}  // namespace pickscan
