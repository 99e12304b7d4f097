/*
 * Asks Linux to back big regions with large pages: use_large_pages advises only the whole small
 * pages inside a region, and allocate_at_large_page aligns blocks to LARGE_PAGE; other systems get
 * no advice and plain malloc.
 */
#include "core/sys/large_pages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tolvex {

void use_large_pages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    static const auto PAGE = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // With 4096-byte pages, start 0x1010 and 0x3000 bytes give first 0x2000 and end 0x4000: the
    // two whole pages inside.
    const std::uintptr_t first = (start + PAGE - 1) & ~(PAGE - 1);
    const std::uintptr_t end = (start + bytes) & ~(PAGE - 1);
    // Where the system has no large pages the advice fails, and nothing changes.
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

void* allocate_at_large_page(std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    void* block = nullptr;
    return posix_memalign(&block, LARGE_PAGE, bytes) == 0 ? block : nullptr;
#else
    return std::malloc(bytes);
#endif
}

} // namespace tolvex
