// The export SearchControl and the hooks that build the client when the
// library is loaded and destroy it when it is unloaded.
#include "search_control.h"

#include "search_client.h"
#include "search_common.h"

extern "C" __attribute__((visibility("default"))) std::int32_t SearchControl(std::int32_t command,
                                                                             std::int32_t length,
                                                                             std::intptr_t data) {
  using pickscan::TVLSearchClient;
  TVLSearchClient* client = TVLSearchClient::CreateInstance();
  if (client == nullptr) return pickscan::kResultFailed;
  try {
    return client->Perform(command, length, data);
  } catch (...) {
    // Perform reports the errors of commands itself; nothing may cross into
    // the host.
    return pickscan::kResultRaised;
  }
}

namespace {

__attribute__((constructor)) void OnLibraryLoaded() { pickscan::TVLSearchClient::CreateInstance(); }

__attribute__((destructor)) void OnLibraryUnloaded() { pickscan::TVLSearchClient::DestroyInstance(); }

}  // namespace
