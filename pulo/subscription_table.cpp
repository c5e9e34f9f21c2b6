/*
 * Keeps who is subscribed to which code of which packet, and asks the terminal only for codes
 * whose first subscriber arrives or whose last one leaves. Each record is found by code plus
 * packet name and holds one entry per window, and each entry holds the fields that window wants.
 * Advise and Unadvise split the code list, change the entries through AddSubscriber and
 * RemoveSubscriber, and gather the resulting requests in a CodeBatch. After each change the record
 * gets a new target list, which is what the delivery reads. Emptied entries and records are kept
 * and used again.
 */
#include "subscription_table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "winport/base/text.h"

namespace pulo {

namespace {

// The text of one subscription call, as every registration trace shows it.
std::string CallText(winport::HWND window, int id, std::string_view packet, std::string_view field,
                     std::string_view codes) {
  // Owned copies supply the terminating zero that %s needs, which a string_view does not
  // guarantee.
  const std::string p(packet), f(field), c(codes);
  return winport::Format(
      u8"컴포넌트 헨들: 0x%08x, 아이디: %d, 패킷 이름: %s, 필드 이름: %s, 코드 이름: %s",
      window, id, p.c_str(), f.c_str(), c.c_str());
}

// The same, led by the record's identity.
std::string RecordText(const AdviseRecord& record, winport::HWND window, int id, std::string_view packet,
                       std::string_view field, std::string_view codes) {
  return winport::Format(u8"메니저 포인터: 0x%08jx, ",
                         static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(&record))) +
         CallText(window, id, packet, field, codes);
}

std::string Title(std::u8string_view title, bool last) {
  return winport::cp949(title) + (last ? winport::cp949(u8"(마지막)") : std::string());
}

// Run only while the record has no subscribers, so a record that was emptied earlier gets its
// packet definition and key length afresh.
void Renew(AdviseRecord& record, std::string_view packet, std::string_view code, const PacketDef* packet_def,
           int key_length) {
  record.packet = packet;
  record.code = CutCode(code);
  record.packet_def = packet_def;
  record.key_length = key_length;
}

void RenewTargets(AdviseRecord& record) {
  // Always a new list, never an edit of the old one: a delivery in progress keeps walking the list
  // it holds.
  auto targets = std::make_shared<DeliveryTargets>();
  for (const auto& entry : record.components) {
    if (entry->window == 0) continue;
    // The entry's address serves as its id towards the window. Entries are held by unique_ptr, so
    // the address does not move when the vector grows.
    DeliveryTarget& target = targets->emplace_back(DeliveryTarget{
        entry->window, reinterpret_cast<std::uintptr_t>(entry.get()), entry->packet, entry->code, {}});
    std::copy_if(entry->fields.begin(), entry->fields.end(), std::back_inserter(target.fields),
                 [](const FieldEntry& field) { return field.in_use; });
  }
  record.targets = std::move(targets);
}

// Passing 0 finds a free entry, since a window of 0 marks one that is not in use.
ComponentEntry* FindEntry(AdviseRecord& record, winport::HWND window) {
  for (const auto& entry : record.components) {
    if (entry->window == window) return entry.get();
  }
  return nullptr;
}

}  // namespace

// An id given after a bar also applies to the codes that follow. With a starting id of 1,
// "A|5,B,C|7" gives A 5, B 5 and C 7. The returned codes are views into the list, so its text must
// outlive them. A trailing comma adds no empty code, but two commas in a row do.
std::vector<ListedCode> SplitCodeList(std::string_view list, int id) {
  std::vector<ListedCode> codes;
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t comma = list.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
    std::string_view piece = list.substr(start, end - start);
    if (const std::size_t bar = piece.find('|'); bar != std::string_view::npos) {
      id = winport::ToInt(piece.substr(bar + 1));  // saturates rather than wraps
      piece = piece.substr(0, bar);
    }
    codes.push_back(ListedCode{piece, id});
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return codes;
}

// Without a blank the whole code is kept, because find then returns npos.
std::string_view CutCode(std::string_view code) { return code.substr(0, code.find(' ')); }

std::string SubscriptionKey(std::string_view code, std::string_view packet) {
  std::string key(CutCode(code));
  key.append(packet);
  return key;
}

void SubscriptionTable::Trace(std::u8string_view title, bool last, std::string_view text) const {
  if (flags_.registration) WriteLog(Title(title, last), text);
}

const AdviseRecord* SubscriptionTable::Find(std::string_view key) const {
  const auto found = records_.find(key);
  return found == records_.end() ? nullptr : found->second.get();
}

void SubscriptionTable::Advise(winport::HWND window, int id, std::string_view packet, std::string_view field,
                               std::string_view code_list) {
  // A null window would look like a free entry; such a call subscribes nobody.
  if (code_list.empty() || window == 0) return;
  const std::string call_text = CallText(window, id, packet, field, code_list);
  Trace(u8"리얼 등록", false, call_text);
  CodeBatch batch(sender_, kAddRequest, packet);
  // The optional separates "not looked up yet" from "looked up and not in the layout", which is a
  // null pointer.
  std::optional<const PacketDef*> packet_def;  // looked up once, at the first need
  auto definition = [&] {
    if (!packet_def) packet_def = layout_.FindPacket(packet);
    return *packet_def;
  };
  const std::vector<ListedCode> codes = SplitCodeList(code_list, id);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const ListedCode& listed = codes[i];
    const std::string key = SubscriptionKey(listed.code, packet);
    auto found = records_.find(key);
    std::unique_ptr<AdviseRecord> fresh;
    AdviseRecord* record = found == records_.end() ? nullptr : found->second.get();
    if (record == nullptr) {
      fresh = std::make_unique<AdviseRecord>();
      record = fresh.get();
    }
    // True for a new record and for one whose subscribers have all left. Later subscribers join
    // without another request, as the terminal has already been asked for the code.
    if (record->component_count == 0) {
      Renew(*record, packet, listed.code, definition(), KeyLength(definition()));
      batch.Add(listed.code, record->key_length);
    }
    // Fails only when the same window already has this field and id in use. That cannot happen on
    // a fresh record, so a fresh one always reaches the table below.
    if (!AddSubscriber(*record, window, field, listed.id, listed.code)) {
      Trace(u8"존재하는 리얼 재등록 에러", i + 1 == codes.size(), call_text);
      continue;
    }
    if (fresh) records_.emplace(key, std::move(fresh));
  }
  batch.Finish();
}

bool SubscriptionTable::AddSubscriber(AdviseRecord& record, winport::HWND window, std::string_view field, int id,
                                      std::string_view code) {
  ComponentEntry* entry = FindEntry(record, window);
  if (entry == nullptr) {
    // Free entries are taken before the vector grows. Their field slots are all out of use by
    // then, so nothing of the former window remains active.
    entry = FindEntry(record, 0);
    if (entry == nullptr) entry = record.components.emplace_back(std::make_unique<ComponentEntry>()).get();
    entry->window = window;
    entry->packet = record.packet;
    entry->code = CutCode(code);
    entry->packet_def = record.packet_def;
    // Counts the windows rather than the fields: a second field for the same window leaves it
    // unchanged.
    ++record.component_count;
  }
  auto& fields = entry->fields;
  const bool duplicate = std::any_of(fields.begin(), fields.end(), [&](const FieldEntry& f) {
    // The same field name under a different id counts as a separate subscription.
    return f.in_use && f.id == id && f.name == field;
  });
  if (duplicate) return false;
  auto free_field = std::find_if(fields.begin(), fields.end(), [](const FieldEntry& f) { return !f.in_use; });
  if (free_field == fields.end()) free_field = fields.insert(fields.end(), FieldEntry{});
  *free_field = FieldEntry{true, id, std::string(field)};
  ++entry->field_count;
  // Without this the new field would be stored but never delivered, as deliveries read only the
  // target list.
  RenewTargets(record);
  return true;
}

void SubscriptionTable::Unadvise(winport::HWND window, int id, std::string_view packet, std::string_view field,
                                 std::string_view code_list) {
  if (code_list.empty()) return;
  const std::string call_text = CallText(window, id, packet, field, code_list);
  Trace(u8"리얼 삭제", false, call_text);
  CodeBatch batch(sender_, kDeleteRequest, packet);
  const std::vector<ListedCode> codes = SplitCodeList(code_list, id);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const ListedCode& listed = codes[i];
    const bool last = i + 1 == codes.size();
    const std::string key = SubscriptionKey(listed.code, packet);
    const auto found = records_.find(key);
    if (found == records_.end()) {
      Trace(u8"CMap 삭제 에러", last,
            winport::Format(u8"키: %s\r\n", key.c_str()) + call_text);
      continue;
    }
    AdviseRecord& record = *found->second;
    const std::string record_text = RecordText(record, window, id, packet, field, code_list);
    if (record.component_count == 0) {
      Trace(u8"무효화된 컴포넌트 메니저 에러", last, record_text);
      // Only the last code goes on to the removal, which then fails.
      if (!last) continue;
    }
    // No value means that nothing matched, whereas 0 means that the last window has just left;
    // only the latter leads to a delete request.
    const std::optional<int> remaining = RemoveSubscriber(record, window, packet, field, listed.id, listed.code);
    if (!remaining) {
      Trace(u8"컴포넌트 메니저 삭제 에러", last, record_text);
      continue;
    }
    if (*remaining == 0) {
      // Uses the key length stored when the code was requested, so the deletion names the code
      // with the same padding.
      batch.Add(listed.code, record.key_length);
      record.packet_def = nullptr;
    }
  }
  batch.Finish();
}

std::optional<int> SubscriptionTable::RemoveSubscriber(AdviseRecord& record, winport::HWND window,
                                                       std::string_view packet, std::string_view field, int id,
                                                       std::string_view code) {
  // A window of 0 would match a free entry, so it is ruled out before the search.
  ComponentEntry* entry = window == 0 ? nullptr : FindEntry(record, window);
  if (entry == nullptr) {
    Trace(u8"[삭제]컴포넌트 헨들 없음 에러", false, CallText(window, id, packet, field, code));
    return std::nullopt;
  }
  auto& fields = entry->fields;
  const auto used = std::find_if(fields.begin(), fields.end(), [&](const FieldEntry& f) {
    return f.in_use && f.id == id && f.name == field;
  });
  if (used == fields.end()) {
    Trace(u8"[삭제]컴포넌트 필드 없음", false, CallText(window, id, packet, field, code));
    return std::nullopt;
  }
  // The slot stays in the vector for AddSubscriber to fill again; in_use alone decides whether it
  // counts.
  used->in_use = false;
  // The entry is freed only with its last field, so a window that cancels one of two fields stays
  // subscribed.
  if (--entry->field_count == 0) {
    entry->window = 0;
    --record.component_count;
  }
  RenewTargets(record);
  return record.component_count;
}

void SubscriptionTable::SendCodes() {
  // Repeats the add request for each code that has subscribers, one code per request, from the
  // packet, code and key length stored in the record.
  for (const auto& [key, record] : records_) {
    if (record->component_count <= 0) continue;
    sender_.SendCodeRequest(kAddRequest, record->packet, 1,
                            winport::PadRight(record->code, static_cast<std::size_t>(record->key_length)));
  }
}

std::string SubscriptionTable::RefreshList() const {
  std::string list;
  for (const auto& [key, record] : records_) {
    // Each item is up to three characters of the packet name, the padded code and a comma, the
    // last item included. Packet "XYZ" and code "AB" with key length 4 give "XYZAB  ,".
    list.append(std::string_view(record->packet).substr(0, 3));
    list.append(winport::PadRight(record->code, static_cast<std::size_t>(record->key_length)));
    list.push_back(',');
  }
  return list;
}

void SubscriptionTable::RefreshRequest() { sender_.SendRefresh(RefreshList()); }

}  // namespace pulo
