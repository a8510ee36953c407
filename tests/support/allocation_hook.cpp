/*
 * Replaces the C allocation functions and global operator new and delete, forwarding to glibc's
 * __libc_ entry points. On the way, calls bump thread-local counters, which start() zeroes and
 * stop() freezes. Read frees() after stop(), so that later frees stay out of the total.
 */
#include "support/allocation_hook.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TX_ALLOCATION_HOOK 0
#else
#define TX_ALLOCATION_HOOK 1
#endif

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long freed = 0;
} // namespace

namespace tx::test::AllocationHook {

bool available()
{
    return TX_ALLOCATION_HOOK;
}

void start()
{
    allocations = 0;
    freed = 0;
    counting = true;
}

long stop()
{
    counting = false;
    return allocations;
}

long frees()
{
    return freed;
}

} // namespace tx::test::AllocationHook

#if TX_ALLOCATION_HOOK
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);
extern "C" void __libc_free(void*);

namespace {
void note()
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C" void* malloc(std::size_t n)
{
    note();
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t a, std::size_t b)
{
    note();
    return __libc_calloc(a, b);
}
extern "C" void free(void* p)
{
    // Freeing null does nothing, so it is not counted.
    if (p && counting)
        ++freed;
    __libc_free(p);
}
extern "C" void* realloc(void* p, std::size_t n)
{
    note();
    return __libc_realloc(p, n);
}
extern "C" int posix_memalign(void** out, std::size_t align, std::size_t n)
{
    note();
    *out = __libc_memalign(align, n);
    return *out ? 0 : ENOMEM;
}

void* operator new(std::size_t n)
{
    note();
    // Calling malloc() here would count one new twice. A size of 0 becomes 1 because malloc(0) may
    // return null, which would throw here.
    if (void* p = __libc_malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void operator delete(void* p) noexcept
{
    // Reaches the free() above, which does the counting, so one delete adds one.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif
