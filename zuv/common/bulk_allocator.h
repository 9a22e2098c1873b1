// The allocator of the engine's few large buffers: a directory's rows and names, a tree's paths, the
// sets a run keeps of what it has made. A buffer of a megabyte or more is mapped on its own and
// offered to the system's huge pages: for 100,000 entries, touching fresh memory 4 KiB at a time costs
// more than everything else that making a tree does. Smaller ones come from the heap.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace zuv {

namespace bulk {
// Returns `bytes` of memory, mapped on their own for large sizes, which the caller gives back with
// Free and the same size; throws std::bad_alloc when there is none.
void* Allocate(std::size_t bytes);
void Free(void* buffer, std::size_t bytes) noexcept;
}  // namespace bulk

template <typename T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() noexcept = default;
    template <typename U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(bulk::Allocate(count * sizeof(T)));
    }
    void deallocate(T* buffer, std::size_t count) noexcept { bulk::Free(buffer, count * sizeof(T)); }

    template <typename U>
    bool operator==(const BulkAllocator<U>&) const noexcept { return true; }
};

template <typename T>
using BulkVector = std::vector<T, BulkAllocator<T>>;
template <typename Char>
using BulkString = std::basic_string<Char, std::char_traits<Char>, BulkAllocator<Char>>;

}  // namespace zuv
