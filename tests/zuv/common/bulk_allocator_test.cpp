// Large buffers are mapped on their own, small ones come from the heap: either way a container keeps
// its contents as it grows across that line and shrinks back.
#include "zuv/common/bulk_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

namespace zuv {
namespace {

TEST(BulkAllocator, ContainersKeepTheirContentsAcrossTheMappedSize) {
    BulkVector<std::uint32_t> numbers;
    for (std::uint32_t i = 0; i < (3u << 20); ++i) numbers.push_back(i * 2654435761u);  // 12 MiB at the end
    for (std::uint32_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], i * 2654435761u) << i;
    numbers.resize(1000);
    numbers.shrink_to_fit();
    for (std::uint32_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], i * 2654435761u) << i;

    BulkString<char> text(5u << 20, 'x');
    text += "end";
    EXPECT_EQ(text.size(), (5u << 20) + 3);
    EXPECT_EQ(text.substr(text.size() - 4), "xend");
}

#ifdef __linux__
TEST(BulkAllocator, LargeBuffersStartOnAHugePage) {
    BulkAllocator<char> allocator;
    char* buffer = allocator.allocate(3u << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % (2u << 20), 0u);
    std::iota(buffer, buffer + (3u << 20), char{0});  // every byte of it can be written
    EXPECT_EQ(buffer[(3u << 20) - 1], static_cast<char>((3u << 20) - 1));
    allocator.deallocate(buffer, 3u << 20);
}
#endif

}  // namespace
}  // namespace zuv
