// Text kept for as long as its owner lives, in blocks that never move: the views it hands out stay
// valid, growing copies nothing, and many short texts cost their bytes and little more. What makes a
// package holds every source's name and path so, rather than a string object per file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zuv {

template <typename Char>
class TextArena {
public:
    // A copy of `text`, whole in one block.
    std::basic_string_view<Char> Keep(std::basic_string_view<Char> text) {
        if (text.empty()) return {};
        if (text.size() > left_) {
            const std::size_t length = std::max(BlockLength, text.size());
            blocks_.push_back(std::make_unique_for_overwrite<Char[]>(length));
            next_ = blocks_.back().get();
            left_ = length;
        }
        std::copy(text.begin(), text.end(), next_);
        const std::basic_string_view<Char> kept(next_, text.size());
        next_ += text.size();
        left_ -= text.size();
        return kept;
    }

private:
    // 256 KiB: a few dozen blocks for 100,000 names, a small share of them unused at the end of each.
    static constexpr std::size_t BlockLength = std::size_t{256} * 1024 / sizeof(Char);

    std::vector<std::unique_ptr<Char[]>> blocks_;
    Char* next_ = nullptr;  // where the next text goes in the newest block
    std::size_t left_ = 0;
};

}  // namespace zuv
