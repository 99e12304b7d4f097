#pragma once
// Large memory pages for the few large regions of an analysis and a save
// (a document's text store and element records, the parser's buffer, the
// entry lists, a written file). Every first touch of a fresh page costs a
// trap into the system, which is dear on virtual machines; a region backed
// by 2 MiB pages takes one trap where 4 KiB pages take 512.

#include <cstddef>
#include <new>

namespace tolvex {

inline constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;
inline constexpr std::align_val_t LARGE_PAGE_ALIGN{LARGE_PAGE};
// Regions from this size on are worth large pages: a partly used last page
// wastes little of them.
inline constexpr std::size_t LARGE_REGION = std::size_t{16} << 20;

// Asks the system to back the whole pages of [data, data + bytes) with large
// pages, before they are first written. Best effort: does nothing where the
// system has no such advice, and never fails.
void use_large_pages(const void* data, std::size_t bytes);

// Memory for a region that large pages are to back: where the system has
// them, it starts at a large page, so that a region as wide as n large pages
// takes n of them, not n - 1 and small pages around them. Given back with
// std::free and grown with std::realloc (which keeps no alignment); null when
// memory runs out.
void* allocate_at_large_page(std::size_t bytes);

// The same for a region of at least LARGE_REGION bytes; smaller ones are left as they are.
inline void use_large_pages_if_large(const void* data, std::size_t bytes)
{
    if (bytes >= LARGE_REGION)
        use_large_pages(data, bytes);
}

// The same for the room a container has made for its elements.
template <typename Container>
void use_large_pages_if_large(const Container& c)
{
    use_large_pages_if_large(c.data(), c.capacity() * sizeof(*c.data()));
}

} // namespace tolvex
