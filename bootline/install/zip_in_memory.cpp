/*
 * Serves minizip's file functions from a string in memory. The open hook allocates a Cursor, the
 * read, tell and seek hooks work on it, and the close hook deletes it, so each opened zip has its
 * own position over the shared bytes.
 */
#include "install/zip_in_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bootline {

namespace {

// Where minizip reads next in the bytes of one opened zip.
struct Cursor {
  const std::string* bytes;
  std::uint64_t position = 0;
};

voidpf OpenHook(voidpf opaque, const void* /*name*/, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  return new Cursor{static_cast<const std::string*>(opaque)};
}

uLong ReadHook(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* cursor = static_cast<Cursor*>(stream);
  // Cannot wrap below zero, because SeekHook and this hook keep the position at or below the size.
  // At the end the read returns 0.
  const std::uint64_t left = cursor->bytes->size() - cursor->position;
  const auto n = static_cast<uLong>(std::min<std::uint64_t>(size, left));
  std::memcpy(buffer, cursor->bytes->data() + cursor->position, n);
  cursor->position += n;
  return n;
}

uLong WriteHook(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellHook(voidpf, voidpf stream) { return static_cast<Cursor*>(stream)->position; }

long SeekHook(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* cursor = static_cast<Cursor*>(stream);
  const std::uint64_t size = cursor->bytes->size();
  std::uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = cursor->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = size;
      break;
    default:
      return -1;
  }
  // Comparing with the remainder avoids overflow in base + offset. With 100 bytes and position 40,
  // an offset of 60 from there reaches the end and 61 is refused.
  if (offset > size - base) return -1;
  cursor->position = base + offset;
  return 0;
}

int CloseHook(voidpf, voidpf stream) {
  delete static_cast<Cursor*>(stream);
  return 0;
}

int ErrorHook(voidpf, voidpf) { return 0; }

}  // namespace

ZipInMemory::ZipInMemory(std::string bytes) : bytes_(std::move(bytes)) {
  hooks_.zopen64_file = &OpenHook;
  hooks_.zread_file = &ReadHook;
  hooks_.zwrite_file = &WriteHook;
  hooks_.ztell64_file = &TellHook;
  hooks_.zseek64_file = &SeekHook;
  hooks_.zclose_file = &CloseHook;
  hooks_.zerror_file = &ErrorHook;
  // The hooks keep this address, so the object must stay where it was built.
  hooks_.opaque = &bytes_;
}

unzFile ZipInMemory::Open() { return unzOpen2_64("", &hooks_); }

}  // namespace bootline
