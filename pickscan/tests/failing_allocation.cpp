/*
 * Serves every plain operator new from malloc, but throws once on a thread that has called
 * FailNextAllocation.
 */
#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool fail_next = false;

}  // namespace

namespace pickscan::testing {

void FailNextAllocation() { fail_next = true; }

}  // namespace pickscan::testing

void* operator new(std::size_t size) {
  if (fail_next) {
    // Cleared before the throw, so allocations made while handling the failure succeed.
    fail_next = false;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
