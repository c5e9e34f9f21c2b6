// The queue and the sent list that the history and search managers share.
//
// A request waits in the queue (key 0 until the main frame grants one), then
// its sent record waits for the reply.  Entries are unlinked before the host
// is called with them and freed by the caller afterwards, so a drop made
// reentrantly inside that call never frees them twice; an entry is found
// again after a call to the host by its serial, never by a kept pointer.
#ifndef QUOTEHUB_REQUEST_QUEUE_H_
#define QUOTEHUB_REQUEST_QUEUE_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "addon/plover_base.h"

namespace quotehub {

// What every queued request holds besides its own copies.
struct QueuedRequest {
  std::uint64_t serial = 0;
  addon::TPloverBaseEx* caller = nullptr;
  std::int32_t type = 0;
  std::int32_t reserved = 0;
  std::int32_t key = 0;
  std::int32_t caller_value = 0;
};

// A request that was sent and waits for its reply.
struct SentRequest {
  std::int32_t key = 0;
  addon::TPloverBaseEx* caller = nullptr;
  std::int32_t type = 0;
  std::int32_t caller_value = 0;
};

template <typename Request>
class RequestQueue {
 public:
  // Queues `request` and returns its serial.
  std::uint64_t Add(std::unique_ptr<Request> request) {
    request->serial = ++last_serial_;
    const std::uint64_t serial = request->serial;
    queue_.push_back(std::move(request));
    return serial;
  }
  Request* FindBySerial(std::uint64_t serial) {
    const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& r) { return r->serial == serial; });
    return it == queue_.end() ? nullptr : it->get();
  }
  // The first request still without a key.
  Request* FirstWaiting() {
    const auto it = std::find_if(queue_.begin(), queue_.end(), [](const auto& r) { return r->key == 0; });
    return it == queue_.end() ? nullptr : it->get();
  }
  bool empty() const { return queue_.empty(); }
  int size() const { return static_cast<int>(queue_.size()); }
  int sent_size() const { return static_cast<int>(sent_.size()); }

  // Unlinks the first queued request with `key` and records it as sent.
  std::unique_ptr<Request> TakeForSending(std::int32_t key) {
    const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const auto& r) { return r->key == key; });
    if (it == queue_.end()) return nullptr;
    std::unique_ptr<Request> request = std::move(*it);
    queue_.erase(it);
    sent_.push_back({request->key, request->caller, request->type, request->caller_value});
    return request;
  }
  // The caller of the first sent record with `key`, or null.
  addon::TPloverBaseEx* CallerOf(std::int32_t key) const {
    const auto it = std::find_if(sent_.begin(), sent_.end(), [&](const SentRequest& s) { return s.key == key; });
    return it == sent_.end() ? nullptr : it->caller;
  }
  // Unlinks the first sent record with `key` when it has a caller and was
  // sent as `type`, the one type that is answered; else leaves it.
  std::optional<SentRequest> TakeForReply(std::int32_t key, std::int32_t type) {
    const auto it = std::find_if(sent_.begin(), sent_.end(), [&](const SentRequest& s) { return s.key == key; });
    if (it == sent_.end() || it->caller == nullptr || it->type != type) return std::nullopt;
    SentRequest sent = *it;
    sent_.erase(it);
    return sent;
  }
  void DropKey(std::int32_t key) {
    DropIf([key](std::int32_t k, addon::TPloverBaseEx*) { return k == key; });
  }
  void DropCaller(addon::TPloverBaseEx* caller) {
    DropIf([caller](std::int32_t, addon::TPloverBaseEx* c) { return c == caller; });
  }

 private:
  template <typename Match>
  void DropIf(Match match) {
    // Unlinked first, destroyed when this call ends.
    std::vector<std::unique_ptr<Request>> dropped;
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (match((*it)->key, (*it)->caller)) {
        dropped.push_back(std::move(*it));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(sent_, [&](const SentRequest& s) { return match(s.key, s.caller); });
  }

  std::vector<std::unique_ptr<Request>> queue_;
  std::vector<SentRequest> sent_;
  std::uint64_t last_serial_ = 0;
};

}  // namespace quotehub

#endif  // QUOTEHUB_REQUEST_QUEUE_H_
