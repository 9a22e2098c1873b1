#include "zuv/common/bulk_allocator.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zuv::bulk {

#ifdef __linux__

namespace {

// A buffer from this size on is mapped on its own.
constexpr std::size_t MappedFrom = std::size_t{1} << 20;
// The size of the huge pages of x86-64 and arm64 with 4 KiB pages. On a system of other pages the
// mapping is merely aligned more than needed.
constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t Mapped(std::size_t bytes) { return (bytes + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void* Allocate(std::size_t bytes) {
    if (bytes < MappedFrom) return ::operator new(bytes);
    const std::size_t length = Mapped(bytes);
    // Mapped with a huge page's worth to spare, so that the buffer can start on a huge page.
    void* mapped = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~std::uintptr_t{HugePage - 1};
    if (aligned > start) munmap(mapped, aligned - start);
    if (const std::size_t after = start + length + HugePage - (aligned + length); after > 0) {
        munmap(reinterpret_cast<void*>(aligned + length), after);
    }
    void* buffer = reinterpret_cast<void*>(aligned);
    // Only advice: where the system has no huge pages to give, the buffer has small ones.
    madvise(buffer, length, MADV_HUGEPAGE);
    return buffer;
}

void Free(void* buffer, std::size_t bytes) noexcept {
    if (bytes < MappedFrom) return ::operator delete(buffer);
    munmap(buffer, Mapped(bytes));
}

#else

void* Allocate(std::size_t bytes) { return ::operator new(bytes); }
void Free(void* buffer, std::size_t) noexcept { ::operator delete(buffer); }

#endif

}  // namespace zuv::bulk
