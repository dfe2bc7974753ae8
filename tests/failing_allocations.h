// Allocations that fail on demand, for a test program that links
// failing_allocations.cpp, which replaces the global operator new and delete.
#pragma once

// Allocations through operator new are counted from 0 in g_allocations; from number
// g_failFrom on (when it is not negative) every one fails with std::bad_alloc, as when
// the memory is gone for good. The array and nothrow forms of the C++ library call the
// replaced operator new; the C library's own allocations (a stream's FILE) are not
// counted.
extern long g_allocations;
extern long g_failFrom;
