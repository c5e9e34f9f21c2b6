/*
 * Fills a grid with one row per picked balance and turns the rows that have a quantity into
 * squaring orders. OnInitDialog copies the rows into the grid, and from then on SquareRows reads
 * account, code, side and quantity back from the cells, not from rows_. Orders go out through the
 * batch base class, and ShowReply writes an answer into the grid row it is given. The batch-square
 * settings are read once for the order type shown at opening and again for the price when the
 * orders are built.
 */
#include "square_all_dlg.h"

#include <cmath>

#include "screen_log.h"
#include "terminal/userstore/config_data.h"
#include "terminal/userstore/sise_data.h"
#include "winport/base/text.h"

namespace tradepilot {

using winport::cp949;

namespace {

// Bytes 38-117 of a reply record: its message as sent.
constexpr winport::Field kRawMessage{38, 80};

}  // namespace

// Type 1 gives kind 0 for both sides, while types 2 to 6 stand for levels 1 to 5. Type 3, for
// example, is level 2: kind 2 for a sell and kind 7 for a buy. The side must be CP949 text, since
// it is compared byte for byte.
std::optional<int> BatchSquareQuoteKind(int price_type, const std::string& side) {
  if (price_type < 1 || price_type > 6) return std::nullopt;
  if (price_type == 1) return 0;
  const int level = price_type - 1;  // 1 to 5
  return side == cp949(u8"매도") ? level : level + 5;
}

CSquareAllDlg::CSquareAllDlg(winport::HWND parent, std::vector<SquareRow> rows)
    : BatchOrderDlg(kTemplateId, parent, "CSquareAllDlg", kKeyColumn), rows_(std::move(rows)) {
  send_title_ = cp949(u8"Multi잔고 일괄청산");
  set_caption(cp949(u8"일괄청산"));
}

bool CSquareAllDlg::OnInitDialog() {
  grid_.CreateChild("VQGrid", hwnd(), kGridId);
  execute_button_.CreateChild("VQButton", hwnd(), kExecuteButtonId);
  close_button_.CreateChild("VQButton", hwnd(), kCloseButtonId);
  execute_button_.set_text(cp949(u8"주문실행"));
  close_button_.set_text(cp949(u8"닫기"));
  grid_.SetColumns({cp949(u8"계좌번호"), cp949(u8"종목코드"), cp949(u8"종목명"), cp949(u8"수량"), cp949(u8"주문유형"),
                    cp949(u8"매도매수"), cp949(u8"주문번호"), cp949(u8"처리상태"), cp949(u8"메시지"), "Key"});
  grid_.SetProperty(terminal::dispid::kGridMaxRows, static_cast<std::int64_t>(rows_.size()));
  int row = 0;
  // Grid rows count from 1, so row is raised before the first write. The loop takes a reference
  // because the looked-up name is kept in rows_ too.
  for (SquareRow& picked : rows_) {
    ++row;
    picked.name = BatchItemName(picked.code);
    grid_.SetCellText(kAccountColumn, row, picked.account);
    grid_.SetCellText(kCodeColumn, row, picked.code);
    grid_.SetCellText(kNameColumn, row, picked.name);
    grid_.SetCellText(kQuantityColumn, row, picked.quantity);
    grid_.SetCellText(kOrderTypeColumn, row, GetOrderTypeText(picked.code));
    grid_.SetCellText(kSideColumn, row, picked.side);
  }
  return true;
}

void CSquareAllDlg::OnControlEvent(winport::UINT control_id, int dispid, std::vector<winport::Variant>&) {
  if (dispid != terminal::dispid::kClick) return;
  if (control_id == kExecuteButtonId) SquareRows();
  if (control_id == kCloseButtonId) EndDialog(winport::IDCANCEL);
}

std::string CSquareAllDlg::GetOrderTypeText(const std::string& code) const {
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  const bool market = config.GetBatchSquare() == 0 || config.GetBatchSquarePriceType() == 0 ||
                      terminal::CSiseDataManager::Instance().GetSiseClass(code) == nullptr;
  return cp949(market ? u8"시장가" : u8"지정가");
}

std::optional<std::string> CSquareAllDlg::GetOrderPrice(const std::string& code, const std::string& side) const {
  TP_LOG(u8"GetOrderPrice");
  const terminal::CConfigData& config = terminal::CConfigData::Instance();
  if (config.GetBatchSquare() == 0) return std::nullopt;
  const std::optional<int> kind = BatchSquareQuoteKind(config.GetBatchSquarePriceType(), side);
  TP_LOG(u8"Symbol:[%s], SiseIndex:[%d]", code.c_str(), kind.value_or(-1));
  if (!kind) return std::nullopt;
  std::string price = terminal::CSiseDataManager::Instance().GetSiseData(code, *kind);
  // A price that reads as zero counts as no quote, so the row becomes a market order instead of a
  // limit order at 0.
  if (winport::ToDouble(price) == 0) return std::nullopt;
  return price;
}

void CSquareAllDlg::SquareRows() {
  const int rows = grid_.max_rows();
  const std::string text = ConfirmationText(
      cp949(u8"건수\t계좌번호\t\t종목코드\t매도매수\t주문수량\t\n\n"), std::min(rows, grid_.DataRows()),
      [&](int row) {
        return "[" + std::to_string(row) + "]\t" + grid_.CellText(kAccountColumn, row) + "\t" +
               grid_.CellText(kCodeColumn, row) + "\t" + grid_.CellText(kSideColumn, row) + "\t" +
               grid_.CellText(kQuantityColumn, row) + "\t\n";
      },
      [](int) { return true; }, cp949(u8"위 내역으로 주문을 일괄청산 하시겠습니까?"));
  // Declining queues nothing and leaves the button enabled, so the user can try again.
  if (!ConfirmBatch(text, cp949(u8"일괄청산"))) return;

  for (int row = 1; row <= rows; ++row) {
    const std::string quantity = winport::Trim(grid_.CellText(kQuantityColumn, row));
    if (winport::ToInt(quantity) <= 0) {
      TP_LOG(u8"CSquareAllDlg 청산수량 없음, 주문하지 않음 Row:[%d]", row);
      continue;
    }
    const std::string code = grid_.CellText(kCodeColumn, row);
    auto order = NewOrder(code, grid_.CellText(kAccountColumn, row));
    order->m_strTradeType = grid_.CellText(kSideColumn, row);
    order->m_strQuantity = quantity;
    const std::optional<std::string> price = GetOrderPrice(code, order->m_strTradeType);
    order->m_strPrice = price.value_or("");
    // The price is also passed in whole hundredths: 345.25 becomes 34525. Rounding matters because
    // a product just below the whole number would lose one hundredth if truncated.
    const std::int64_t hundredths = price ? std::llround(winport::ToDouble(*price) * 100) : 0;
    QueueOrder(std::move(order), row, price ? kPriceTypeLimit : kPriceTypeOther, hundredths,
               cp949(price ? u8"지정가" : u8"시장가"));
  }
  FinishQueueing();
  // A second click would run the same rows through SquareRows again, so the button is disabled
  // once they are queued.
  winport::EnableWindow(execute_button_.hwnd(), winport::FALSE);
}

std::string CSquareAllDlg::ReplyMessage(const OrderReplyRecord&, std::string_view raw) const {
  return std::string(winport::FieldText(raw, kRawMessage));
}

void CSquareAllDlg::ShowReply(int row, const CRequestOrder& order, const OrderReplyRecord& record, bool refused,
                              const std::string& message) {
  if (row <= 0) return;
  // The order number is written only for result flag 0. Whether the order counts as refused is
  // decided by the caller and picks the status text alone.
  if (record.result_flag == 0) grid_.SetCellText(kOrderNumberColumn, row, order.m_strOrderNo);
  grid_.SetCellText(kStatusColumn, row, refused ? RefusedStatusText() : AcceptedStatusText());
  grid_.SetCellText(kMessageColumn, row, message);
}

}  // namespace tradepilot
