/*
 * Keeps the quote cache supplied for the strategies' codes. RegisterStrategySymbols makes the
 * entries, RequestAllQuotes asks for a snapshot of what is cached, and OnQuoteReply stores each
 * complete row and then subscribes its code through CommReal. After that OnRealData fetches each
 * record by its key and writes it over the snapshot prices. Registration has to come before the
 * request, since codes absent from the cache are not asked for.
 */
#include "quote_path.h"

#include "quote_tr.h"
#include "screen_log.h"
#include "terminal/commgate/commgate.h"
#include "terminal/userstore/sise_data.h"
#include "terminal/userstore/strategy_data.h"

namespace tradepilot {

QuotePath::QuotePath(const winport::Window& view, winport::BYTE window_id) : view_(view), window_id_(window_id) {}

void QuotePath::RegisterStrategySymbols() {
  terminal::CStrategyList& strategies = terminal::CStrategyList::Instance();
  for (int i = 0; i < strategies.GetCount(); ++i) {
    const terminal::CStrategyData* strategy = strategies.GetStrategy(strategies.GetStrategyName(i));
    if (!strategy) continue;
    terminal::CSiseDataManager::Instance().AddSiseData(strategy->Symbol);
    TP_LOG(u8"시세 등록 Symbol:[%s]", strategy->Symbol.c_str());
  }
}

void QuotePath::RequestAllQuotes() {
  const terminal::SiseDataMap* cached = terminal::CSiseDataManager::Instance().GetSiseDataList();
  if (!cached) return;
  for (const auto& [code, entry] : *cached) {
    // Null entries are left out of the request.
    if (entry) m_vecSiseCodes.push_back(CodeBuffer(code));
  }
  RequestQuotes(m_vecSiseCodes);
}

void QuotePath::RequestQuotes(std::vector<std::string> codes) {
  terminal::TrRequestList requests;
  requests.push_back(BuildQuoteRequest(view_.hwnd(), window_id_, codes));
  terminal::CommRequestData(view_.hwnd(), std::move(requests), 0, 0, -1, 1);
}

int QuotePath::OnQuoteReply(const terminal::TR_REPLY_INFO* reply) {
  if (!reply) return 0;
  const std::vector<std::vector<std::string>> rows = reply->rows;  // subscribing may deliver messages
  for (const std::vector<std::string>& row : rows) {
    // A row too short to store yields no code and so gets no subscription either.
    if (const std::optional<std::string> code = ApplyQuoteRow(row)) CommReal(*code);
  }
  return 0;
}

void QuotePath::CommReal(const std::string& code) {
  TP_LOG(u8"CommReal Symbol=[%s]", code.c_str());
  // Removed first, so a code is never subscribed twice.
  terminal::CommRemoveBrodPart(view_.hwnd(), terminal::kRealQuote, {code});
  auto registration = std::make_unique<terminal::RealRegistration>();
  registration->kinds = {std::string(kQuoteRecordKinds)};
  registration->keys = {code};
  terminal::CommSetBrod(view_.hwnd(), terminal::kRealQuote, std::move(registration));
  TP_LOG(u8"CommReal End");
}

void QuotePath::RemoveQuoteRegistration(const std::string& code) {
  terminal::CommRemoveBrodPart(view_.hwnd(), terminal::kRealQuote, {CodeBuffer(code)});
}

winport::LRESULT QuotePath::OnRealData(const char* key) {
  if (!view_.hwnd() || !key) return 0;
  const std::string copy = CodeBuffer(key);
  // Viewed through c_str() to shed the zero padding. The first character is the record kind and
  // the rest the item code: "KABC" is split into 'K' and "ABC".
  const std::string_view real_key(copy.c_str());
  if (real_key.empty()) return 0;
  terminal::RealDataRecord record;
  std::vector<std::string> unused;
  terminal::CommGetRealData(view_.hwnd(), {copy}, &unused, &record);
  // The quote fields are in the second block; a record without one changes nothing.
  if (record.blocks.size() >= 2) ApplyQuoteRecord(real_key[0], real_key.substr(1), record.blocks[1]);
  return 0;
}

}  // namespace tradepilot
