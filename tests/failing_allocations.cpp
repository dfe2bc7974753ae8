// Kept alone in its file: the compiler sees no caller that it could pair new and
// delete in, and the replacements serve the whole test program.
#include "tests/failing_allocations.h"

#include <cstdlib>
#include <new>

long g_allocations = 0;
long g_failFrom = -1;

void* operator new(std::size_t size) {
    if (g_failFrom >= 0 && g_allocations >= g_failFrom) throw std::bad_alloc();
    ++g_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
