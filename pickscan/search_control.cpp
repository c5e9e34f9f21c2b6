// The export SearchControl and the hooks that build the client when the
// library is loaded and destroy it when it is unloaded.
#include "pickscan/search_control.h"

#include "pickscan/search_common.h"
#include "search_client.h"

std::int32_t SearchControl(std::int32_t command, std::int32_t length, std::intptr_t data) {
  // Perform reports the errors of commands itself; whatever else is raised
  // stops here, as nothing may cross into the host.
  return winport::GuardExport("SearchControl", pickscan::kResultRaised, [&] {
    pickscan::TVLSearchClient* client = pickscan::TVLSearchClient::CreateInstance();
    if (client == nullptr) return pickscan::kResultFailed;
    return client->Perform(command, length, data);
  });
}

namespace {

__attribute__((constructor)) void OnLibraryLoaded() { pickscan::TVLSearchClient::CreateInstance(); }

__attribute__((destructor)) void OnLibraryUnloaded() { pickscan::TVLSearchClient::DestroyInstance(); }

}  // namespace
