/*
 * Rethrows the captured exception, which must not be null, so that its type picks the clause that
 * turns it into text.
 */
#include "command_error.h"

#include "winport/base/text.h"
#include "winport/base/vcl_exception.h"

namespace pickscan {

std::string CommandErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const winport::VclException& exception) {
    return exception.Message();
  } catch (const char* text) {
    return text ? text : "";
  } catch (const std::string& text) {
    return text;
  } catch (...) {
    return winport::cp949(u8"알 수 없는 예외발생");
  }
}

}  // namespace pickscan
