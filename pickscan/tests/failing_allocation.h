// Lets a test make the next allocation of its thread fail with
// std::bad_alloc, to reach the code that handles running out of memory.  The
// test binary's global operator new is replaced for this (failing_allocation.cpp).
#ifndef PICKSCAN_TESTS_FAILING_ALLOCATION_H_
#define PICKSCAN_TESTS_FAILING_ALLOCATION_H_

namespace pickscan::testing {

void FailNextAllocation();

}  // namespace pickscan::testing

#endif  // PICKSCAN_TESTS_FAILING_ALLOCATION_H_
