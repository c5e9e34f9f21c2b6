/*
 * Converts a quick order window's record between a struct and its packed byte layout, and builds
 * the text body of the order request sent to the server. Encoding and decoding share one table of
 * offsets and widths, so a changed field moves in both directions together. The request body is
 * separate: it has fixed-width columns of its own and takes its values from a QuickOrderRequest,
 * not from the record.
 */
#include <bit>

#include "terminal/utilbox/quick_order.h"
#include "winport/base/bytes.h"

namespace terminal {
namespace {

using winport::Field;
namespace le = winport::little_endian;

// tagFU_JUMUN_WND_INFO's fields (quick_order.h gives their meaning).  Texts
// are zero-filled; a text as wide as its field has no terminator.
constexpr Field kWindow{0, 4};
// Each offset is the previous offset plus the previous width, without padding: 4 + 2 = 6, 6 + 11 =
// 17, up to 159 + 17 = 176 bytes. Widening one field shifts each field after it, and several
// numbers lie at odd offsets.
constexpr Field kKind{4, 2};
constexpr Field kAccount{6, 11};
constexpr Field kCode{17, 9};
constexpr Field kPassword{26, 11};
constexpr Field kMessage{37, 80};
constexpr Field kUseOrderSetting{117, 2};
constexpr Field kAutoOrder{119, 2};
constexpr Field kReserved{121, 2};
constexpr Field kPriceType{123, 4};
constexpr Field kValRadio{127, 4};
constexpr Field kPrice{131, 4};
constexpr Field kQtyDirect{135, 4};
constexpr Field kQuantity{139, 4};
constexpr Field kOrderNo{143, 8};
constexpr Field kResultQuantity{151, 4};
constexpr Field kResultPrice{155, 4};
constexpr Field kNewOrderNo{159, 17};

void PutText(JumunWndInfoBytes& out, Field field, std::string_view text) { winport::PutText(out, field, text, '\0'); }
// The cast keeps the bit pattern, so -1 is stored as FF FF and Get16 turns it back into -1.
void Put16(JumunWndInfoBytes& out, Field field, std::int16_t value) {
  le::Store16(out, field.offset, static_cast<std::uint16_t>(value));
}
void Put32(JumunWndInfoBytes& out, Field field, std::int32_t value) {
  le::Store32(out, field.offset, static_cast<std::uint32_t>(value));
}
std::int16_t Get16(std::span<const winport::BYTE> in, Field field) {
  return static_cast<std::int16_t>(le::Load16(in, field.offset));
}
std::int32_t Get32(std::span<const winport::BYTE> in, Field field) {
  return static_cast<std::int32_t>(le::Load32(in, field.offset));
}

}  // namespace

JumunWndInfoBytes EncodeJumunWndInfo(const tagFU_JUMUN_WND_INFO& info) {
  JumunWndInfoBytes out{};
  le::Store32(out, kWindow.offset, info.hWnd);
  Put16(out, kKind, info.nKind);
  PutText(out, kAccount, info.account);
  PutText(out, kCode, info.code);
  PutText(out, kPassword, info.password);
  PutText(out, kMessage, info.message);
  Put16(out, kUseOrderSetting, info.nUseOrderSetting);
  Put16(out, kAutoOrder, info.nAutoOrder);
  Put16(out, kReserved, info.nReserved);
  Put32(out, kPriceType, info.nPriceType);
  Put32(out, kValRadio, info.nValRadio);
  // The float's bits are stored, not its rounded value: 1.0 becomes 3F800000 hex, written low byte
  // first.
  le::Store32(out, kPrice.offset, std::bit_cast<std::uint32_t>(info.fPrice));
  Put32(out, kQtyDirect, info.nQtyDirect);
  Put32(out, kQuantity, info.nQuantity);
  PutText(out, kOrderNo, info.orderNo);
  Put32(out, kResultQuantity, info.nResultQuantity);
  Put32(out, kResultPrice, info.nResultPrice);
  PutText(out, kNewOrderNo, info.newOrderNo);
  return out;
}

std::optional<tagFU_JUMUN_WND_INFO> DecodeJumunWndInfo(std::span<const winport::BYTE> in) {
  // A short record yields nothing at all rather than a half-filled struct; bytes beyond the size
  // are ignored.
  if (in.size() < kJumunWndInfoSize) return std::nullopt;
  tagFU_JUMUN_WND_INFO info;
  info.hWnd = le::Load32(in, kWindow.offset);
  info.nKind = Get16(in, kKind);
  info.account = winport::FieldText(in, kAccount);
  info.code = winport::FieldText(in, kCode);
  info.password = winport::FieldText(in, kPassword);
  info.message = winport::FieldText(in, kMessage);
  info.nUseOrderSetting = Get16(in, kUseOrderSetting);
  info.nAutoOrder = Get16(in, kAutoOrder);
  info.nReserved = Get16(in, kReserved);
  info.nPriceType = Get32(in, kPriceType);
  info.nValRadio = Get32(in, kValRadio);
  info.fPrice = std::bit_cast<float>(le::Load32(in, kPrice.offset));
  info.nQtyDirect = Get32(in, kQtyDirect);
  info.nQuantity = Get32(in, kQuantity);
  info.orderNo = winport::FieldText(in, kOrderNo);
  info.nResultQuantity = Get32(in, kResultQuantity);
  info.nResultPrice = Get32(in, kResultPrice);
  info.newOrderNo = winport::FieldText(in, kNewOrderNo);
  return info;
}

// The columns add up to 71 bytes: 1 action, 11 account, 24 password, 12 code, 1 price type, 9
// price, 6 quantity and 7 original order number.
std::string EncodeQuickOrderBody(const QuickOrderRequest& r) {
  static constexpr char kActions[] = {'2', '1', '3', '4'};  // by QuickOrderAction
  static constexpr char kPriceTypes[] = {'1', '3', '4'};    // by price type 0, 1, 2
  const auto action = static_cast<std::size_t>(r.action);
  // As a size_t a negative number becomes huge, so the single upper-bound test below also catches
  // it and '1' is sent.
  const auto price_type = static_cast<std::size_t>(r.price_type);
  winport::ByteWriter body;
  body.U8(static_cast<std::uint8_t>(action < std::size(kActions) ? kActions[action] : '2'));
  body.Text(r.account, 11, ' ');
  body.Text(r.password, 24, ' ');
  body.Text(r.code, 12, ' ');
  body.U8(static_cast<std::uint8_t>(price_type < std::size(kPriceTypes) ? kPriceTypes[price_type] : '1'));
  // The dialog refuses numbers too wide for their fields; the cut only keeps the size.
  body.Digits(r.price_hundredths, 9);
  // The widths of 6 here and 7 below match the upper limits 999999 and 9999999 that
  // QuickOrderDlg::Refusal checks.
  body.Digits(r.quantity, 6);
  body.Digits(r.original_order, 7);
  return std::move(body).bytes();
}

}  // namespace terminal
