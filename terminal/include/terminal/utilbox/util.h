// Utilbox, the terminal's utility library: CUtil (message display and the
// formatting helpers the screens share) and CCommonData (the terminal's
// common settings).
//
// The message label: a screen stores its label in the first member of
// CUtil::s_InstanceUtil, and DisplayMessage writes there from then on; the
// label is held by its window handle, so a label that is gone is simply not
// written.  Formatting helpers are pure.  DisplayMessage and the label run on
// the UI thread; the rest may be called from any thread.
#ifndef TERMINAL_UTILBOX_UTIL_H_
#define TERMINAL_UTILBOX_UTIL_H_

#include <string>
#include <string_view>

#include "winport/ui/window.h"

namespace terminal {

class VQGrid;

// Holds the message label by its handle; assigned the label's address.
class MessageLabelRef {
 public:
  MessageLabelRef& operator=(winport::Window* label) {
    hwnd_ = label ? label->hwnd() : 0;
    return *this;
  }
  winport::HWND hwnd() const { return hwnd_; }

 private:
  winport::HWND hwnd_ = 0;
};

class CUtil {
 public:
  MessageLabelRef m_pMessageLabel;

  static CUtil s_InstanceUtil;

  // Shows `text` in the message label; `kind` 0 is a plain message.
  static void DisplayMessage(std::string_view text, int kind);

  // `text` padded with `fill` on the right / left to `width` bytes; a longer
  // text is returned whole.
  static std::string PadRight(std::string_view text, int width, char fill);
  static std::string PadLeft(std::string_view text, int width, char fill);

  // A raw price field (blanks, a sign, leading zeros, an optional decimal
  // point) as the displayed price: its value with exactly two decimals and
  // without the sign (the feed's sign marks the direction of the change), e.g.
  // "+0250.1" -> "250.10".  "" for a field without digits.
  static std::string FormatPrice(std::string_view raw);
  // A number with thousands separators: `decimals` places (rounded), or with
  // -1 the decimals the text has.  "" for a text without digits.
  static std::string FormatNumber(std::string_view text, int decimals);
  // A whole amount with thousands separators and its sign: "-1234567" ->
  // "-1,234,567".
  static std::string FormatCurrency(std::string_view text);

  // Writes the cells [col1..col2] x [row1..row2] of `grid` (1-based) as the
  // text cells of an Excel workbook "<run-time path>\user\excel\<name>.xlsx"
  // (UTF-8 strings, the block's first cell at A1); the header row 0 first
  // when row1 is 1.  `option` is the screens' fixed 0.  1 on success; on
  // failure an earlier workbook of that name is left as it was.
  static int SaveExcelFile(VQGrid* grid, int col1, int row1, int col2, int row2, int option, std::string_view name);
};

// The terminal's common settings, kept in "\System\CommonData.ini" of the
// run-time path (section "COMMON").  "ENV_ORDER_CONFIRM" = "1" sends batch
// orders without the confirmation box.
class CCommonData {
 public:
  static std::string GetCommonData(std::string_view key);
  static int SetCommonData(std::string_view key, std::string_view value);
};

}  // namespace terminal

#endif  // TERMINAL_UTILBOX_UTIL_H_
