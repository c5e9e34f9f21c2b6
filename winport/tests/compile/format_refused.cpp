// Calls whose format the compiler must refuse.  The build defines one
// EXPECT_<check> and the test passes only when the compiler stops at that
// check; with none defined the calls are correct and must compile.
#include <cstddef>
#include <string>

#include "winport/base/text.h"

std::string Call(long number, std::size_t size, const char* text) {
#if defined(EXPECT_ArgumentDoesNotMatchItsConversion)
  return winport::Format(u8"개수 %d", number);
#elif defined(EXPECT_FormatNeedsMoreArguments)
  return winport::Format("%s %s", text);
#elif defined(EXPECT_FormatGivenTooManyArguments)
  return winport::Format("%zu", size, number);
#elif defined(EXPECT_UnknownConversionInFormat)
  return winport::Format("%n", &number);
#else
  return winport::Format(u8"개수 %ld %zu %s", number, size, text);
#endif
}
