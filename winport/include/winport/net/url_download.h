// URLDownloadToFile: fetches a web address into a file.
//
// Only http and https are fetched (redirects included); any other scheme
// fails at once.  The call blocks the calling thread until the whole body
// has arrived or the transfer failed or took longer than kDownloadTimeLimitMs
// of real time; the file (a Windows path) is written only with a complete
// body of a successful answer (status 2xx).  Any thread.
#ifndef WINPORT_URL_DOWNLOAD_H_
#define WINPORT_URL_DOWNLOAD_H_

#include <string_view>

#include "winport/base/types.h"

namespace winport {

// The platform's answer for a page that could not be fetched.
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008u);
constexpr long kDownloadTimeLimitMs = 30000;

// S_OK once the file holds the page; INET_E_DOWNLOAD_FAILURE when the page
// could not be fetched, E_FAIL when the file could not be written.
HRESULT URLDownloadToFile(std::string_view url, std::string_view file);

}  // namespace winport

#endif  // WINPORT_URL_DOWNLOAD_H_
