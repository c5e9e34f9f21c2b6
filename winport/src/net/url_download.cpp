#include "winport/net/url_download.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "winport/os/file.h"
#include "winport/base/text.h"

namespace winport {

namespace {

// A page larger than this is not taken: the body is held in memory until it
// is complete, so a peer cannot make the program grow without bound.
constexpr std::size_t kMaxPageBytes = 16 * 1024 * 1024;

struct Body {
  std::string bytes;
  bool too_large = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t bytes = size * count;
  if (body->bytes.size() + bytes > kMaxPageBytes) {
    body->too_large = true;
    return 0;  // ends the transfer with an error
  }
  body->bytes.append(data, bytes);
  return bytes;
}

bool IsWebScheme(std::string_view url) {
  const std::string lower = ToLowerAscii(url.substr(0, 8));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

// libcurl's process-wide start-up, once, before the first transfer.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

}  // namespace

HRESULT URLDownloadToFile(std::string_view url, std::string_view file) {
  if (!IsWebScheme(url) || !CurlReady()) return INET_E_DOWNLOAD_FAILURE;
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return INET_E_DOWNLOAD_FAILURE;
  const std::string address(url);
  Body body;
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // This machine's own addresses never go through a proxy.
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, kDownloadTimeLimitMs);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(handle) != CURLE_OK || body.too_large) return INET_E_DOWNLOAD_FAILURE;
  return WriteFileAtomically(file, body.bytes, FileMode::kShared).ok() ? S_OK : E_FAIL;
}

}  // namespace winport
