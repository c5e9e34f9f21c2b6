// The subscription table: which window wants which field of which packet for
// which instrument code, and the requests that tell the terminal about it.
//
// The table maps a key (the code cut at its first blank, then the packet
// name) to an AdviseRecord, which lists one ComponentEntry per subscribed
// window, which lists the window's FieldEntry (a field name and the ID the
// window gave; "*" stands for the whole record).  Records live until the
// table is destroyed; entries and fields are freed in place and reused.  The
// first subscriber of a key sends an add request, the last one to leave a
// delete request.
//
// The table is owned by the application object and used on the feed's
// thread, under the advise lock for Advise and Unadvise.  It keeps pointers
// into the layout it was given, which must outlive it.
#ifndef PULO_SUBSCRIPTION_TABLE_H_
#define PULO_SUBSCRIPTION_TABLE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout_parser.h"
#include "request_sender.h"
#include "trace_log.h"
#include "winport/base/types.h"

namespace pulo {

constexpr std::string_view kWholeRecordField = "*";

struct FieldEntry {
  bool in_use = false;
  int id = 0;
  std::string name;
};

struct ComponentEntry {
  int field_count = 0;
  std::string packet;
  std::string code;          // cut at its first blank
  winport::HWND window = 0;  // 0 marks a free entry
  std::vector<FieldEntry> fields;
  const PacketDef* packet_def = nullptr;
};

// One subscribed window as a delivery sees it.
struct DeliveryTarget {
  winport::HWND window = 0;
  std::uintptr_t entry_id = 0;  // the entry's address, as the window knows it
  std::string packet;
  std::string code;
  std::vector<FieldEntry> fields;  // those in use, in list order
};

// The windows of a record in list order, with their fields, as they stood
// after the record's last change.  Never changed once made: a delivery
// holds the list it started with, so a receiver that subscribes or cancels
// while it is delivered to changes only later deliveries, and a record
// costs no copy of its subscribers per delivery.
using DeliveryTargets = std::vector<DeliveryTarget>;

struct AdviseRecord {
  int component_count = 0;
  // Held by pointer: an entry's address identifies it to its window.
  std::vector<std::unique_ptr<ComponentEntry>> components;
  std::string packet;
  std::string code;  // cut at its first blank
  const PacketDef* packet_def = nullptr;  // cleared when the last subscriber leaves
  int key_length = 0;
  // Made again whenever a window or field comes or goes.
  std::shared_ptr<const DeliveryTargets> targets = std::make_shared<const DeliveryTargets>();
};

// One code of a code list and the ID in force for it.
struct ListedCode {
  std::string_view code;  // as written, blanks and all
  int id = 0;
};

// Splits a code list at ','; "code|digits" sets the ID for that code and the
// ones after it.  An empty piece after the last comma does not count.
std::vector<ListedCode> SplitCodeList(std::string_view list, int id);

// The code up to its first blank.
std::string_view CutCode(std::string_view code);

// The table's key of a code and packet.
std::string SubscriptionKey(std::string_view code, std::string_view packet);

class SubscriptionTable {
 public:
  SubscriptionTable(const LayoutRoot& layout, RequestSender& sender, const TraceFlags& flags)
      : layout_(layout), sender_(sender), flags_(flags) {}

  void Advise(winport::HWND window, int id, std::string_view packet, std::string_view field,
              std::string_view code_list);
  void Unadvise(winport::HWND window, int id, std::string_view packet, std::string_view field,
                std::string_view code_list);
  // One add request per record that has subscribers.
  void SendCodes();
  // One refresh request listing every record.
  void RefreshRequest();
  // "PPPcode<blanks up to the key length>," per record, in table order.
  std::string RefreshList() const;

  const AdviseRecord* Find(std::string_view key) const;
  std::size_t size() const { return records_.size(); }

 private:
  bool AddSubscriber(AdviseRecord& record, winport::HWND window, std::string_view field, int id,
                     std::string_view code);
  // The record's component count after the removal; nullopt on failure.
  std::optional<int> RemoveSubscriber(AdviseRecord& record, winport::HWND window, std::string_view packet,
                                      std::string_view field, int id, std::string_view code);
  // Writes a registration trace; the title of a list's last code ends in "(마지막)".
  void Trace(std::u8string_view title, bool last, std::string_view text) const;

  const LayoutRoot& layout_;
  RequestSender& sender_;
  const TraceFlags& flags_;
  std::map<std::string, std::unique_ptr<AdviseRecord>, std::less<>> records_;
};

}  // namespace pulo

#endif  // PULO_SUBSCRIPTION_TABLE_H_
