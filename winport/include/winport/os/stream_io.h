// Whole writes and reads on a stream socket.
//
// A stream may take or give fewer bytes than asked; these loop until all are
// moved.  A peer that has gone is a failure, never a SIGPIPE; errno tells
// why a call failed.
#ifndef WINPORT_STREAM_IO_H_
#define WINPORT_STREAM_IO_H_

#include <cstddef>
#include <string_view>

namespace winport {

// Sends every byte of `bytes`; false when the stream fails first.
bool WriteAll(int fd, std::string_view bytes);
// Receives exactly `size` bytes into `data`; false when the stream fails or
// ends first.
bool ReadAll(int fd, char* data, std::size_t size);

}  // namespace winport

#endif  // WINPORT_STREAM_IO_H_
