#include <cstring>

#include "terminal/utilbox/quick_order.h"
#include "winport/text.h"

namespace terminal {
namespace {

using winport::BYTE;

void PutText(JumunWndInfoBytes& out, std::size_t offset, std::size_t width, const std::string& text) {
  std::memcpy(out.data() + offset, text.data(), std::min(width, text.size()));
}

template <typename T>
void PutInt(JumunWndInfoBytes& out, std::size_t offset, T value) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out[offset + i] = static_cast<BYTE>((bits >> (8 * i)) & 0xFF);
}

std::string GetText(std::span<const BYTE> in, std::size_t offset, std::size_t width) {
  const auto* begin = reinterpret_cast<const char*>(in.data() + offset);
  const std::string_view field(begin, width);
  return std::string(field.substr(0, field.find('\0')));
}

template <typename T>
T GetInt(std::span<const BYTE> in, std::size_t offset) {
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::make_unsigned_t<T>>(in[offset + i]) << (8 * i);
  return static_cast<T>(bits);
}

}  // namespace

JumunWndInfoBytes EncodeJumunWndInfo(const tagFU_JUMUN_WND_INFO& info) {
  JumunWndInfoBytes out{};
  PutInt<std::uint32_t>(out, 0, info.hWnd);
  PutInt<std::int16_t>(out, 4, info.nKind);
  PutText(out, 6, 11, info.account);
  PutText(out, 17, 9, info.code);
  PutText(out, 26, 11, info.password);
  PutText(out, 37, 80, info.message);
  PutInt<std::int16_t>(out, 117, info.nUseOrderSetting);
  PutInt<std::int16_t>(out, 119, info.nAutoOrder);
  PutInt<std::int16_t>(out, 121, info.nReserved);
  PutInt<std::int32_t>(out, 123, info.nPriceType);
  PutInt<std::int32_t>(out, 127, info.nValRadio);
  std::uint32_t price_bits;
  std::memcpy(&price_bits, &info.fPrice, sizeof price_bits);
  PutInt<std::uint32_t>(out, 131, price_bits);
  PutInt<std::int32_t>(out, 135, info.nQtyDirect);
  PutInt<std::int32_t>(out, 139, info.nQuantity);
  PutText(out, 143, 8, info.orderNo);
  PutInt<std::int32_t>(out, 151, info.nResultQuantity);
  PutInt<std::int32_t>(out, 155, info.nResultPrice);
  PutText(out, 159, 17, info.newOrderNo);
  return out;
}

std::optional<tagFU_JUMUN_WND_INFO> DecodeJumunWndInfo(std::span<const BYTE> in) {
  if (in.size() < kJumunWndInfoSize) return std::nullopt;
  tagFU_JUMUN_WND_INFO info;
  info.hWnd = GetInt<std::uint32_t>(in, 0);
  info.nKind = GetInt<std::int16_t>(in, 4);
  info.account = GetText(in, 6, 11);
  info.code = GetText(in, 17, 9);
  info.password = GetText(in, 26, 11);
  info.message = GetText(in, 37, 80);
  info.nUseOrderSetting = GetInt<std::int16_t>(in, 117);
  info.nAutoOrder = GetInt<std::int16_t>(in, 119);
  info.nReserved = GetInt<std::int16_t>(in, 121);
  info.nPriceType = GetInt<std::int32_t>(in, 123);
  info.nValRadio = GetInt<std::int32_t>(in, 127);
  const std::uint32_t price_bits = GetInt<std::uint32_t>(in, 131);
  std::memcpy(&info.fPrice, &price_bits, sizeof info.fPrice);
  info.nQtyDirect = GetInt<std::int32_t>(in, 135);
  info.nQuantity = GetInt<std::int32_t>(in, 139);
  info.orderNo = GetText(in, 143, 8);
  info.nResultQuantity = GetInt<std::int32_t>(in, 151);
  info.nResultPrice = GetInt<std::int32_t>(in, 155);
  info.newOrderNo = GetText(in, 159, 17);
  return info;
}

std::string EncodeQuickOrderBody(const QuickOrderRequest& r) {
  static constexpr char kActions[] = {'2', '1', '3', '4'};  // by QuickOrderAction
  static constexpr char kPriceTypes[] = {'1', '3', '4'};    // by price type 0, 1, 2
  const auto action = static_cast<std::size_t>(r.action);
  const auto price_type = static_cast<std::size_t>(r.price_type);
  std::string body;
  body += action < std::size(kActions) ? kActions[action] : '2';
  body += winport::FixedField(r.account, 11);
  body += winport::FixedField(r.password, 24);
  body += winport::FixedField(r.code, 12);
  body += price_type < std::size(kPriceTypes) ? kPriceTypes[price_type] : '1';
  // The dialog refuses numbers too wide for their fields; the cut only keeps the size.
  body += winport::FixedField(winport::ZeroFill(r.price_hundredths, 9), 9);
  body += winport::FixedField(winport::ZeroFill(r.quantity, 6), 6);
  body += winport::FixedField(winport::ZeroFill(r.original_order, 7), 7);
  return body;
}

}  // namespace terminal
