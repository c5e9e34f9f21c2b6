/*
 * Keeps the login record in a named shared memory block. Open has to succeed first: without a
 * view, Read, Write and Close do nothing and return 0.
 */
#include "bootline/share_mem.h"

#include <cstring>

namespace bootline {

void CShareMem::Open() {
  if (view_) return;
  view_ = winport::SharedMemory::Create(kShareMemName, kLoginRecordSize);
  // A mapping too small for the record is as good as none.
  if (view_ && view_->size() < kLoginRecordSize) view_.reset();
}

int CShareMem::Read(LoginShareRecord& record) const {
  if (!view_) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(view_->data());
  // The span has the full record size, which Open has checked the mapping to hold.
  record = *DecodeLoginRecord(std::span(bytes, kLoginRecordSize));
  return 1;
}

int CShareMem::Write(const LoginShareRecord& record) {
  if (!view_) return 0;
  const auto bytes = EncodeLoginRecord(record);
  std::memcpy(view_->data(), bytes.data(), bytes.size());
  return 1;
}

int CShareMem::Close() {
  if (!view_) return 0;
  view_.reset();
  return 1;
}

}  // namespace bootline
