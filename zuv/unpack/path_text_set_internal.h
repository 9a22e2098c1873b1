// A set of path texts for one run of the engine, which adds one per entry. Each text is kept once, in
// blocks that never move, and the table holds one number per text, so that adding 100,000 paths
// makes no allocation per path and touches little more memory than the texts themselves: fresh pages
// cost the system more than anything else the set does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "zuv/common/bulk_allocator.h"
#include "zuv/unpack/output_paths.h"

namespace zuv {

class PathTextSet {
public:
    // A text's hash, for a caller that asks more than one set of one text.
    using Hashed = std::size_t;
    static Hashed Hash(NativeView text) noexcept { return std::hash<NativeView>{}(text); }

    bool contains(NativeView text) const { return contains(text, Hash(text)); }
    bool contains(NativeView text, Hashed hash) const { return !table_.empty() && table_[Place(text, hash)] != Empty; }

    // Makes room for `count` texts at once, so that the table is not rehashed as it fills.
    void reserve(std::size_t count) {
        std::size_t size = 1024;
        while (count * 8 > size * 7) size *= 2;
        if (size > table_.size()) Rehash(size);
    }

    // False when the text was there already.
    bool insert(NativeView text) { return insert(text, Hash(text)); }
    bool insert(NativeView text, Hashed hash) {
        if (text.size() >= MaxLength) throw std::length_error("path set");  // so that no slot is Empty
        if ((count_ + 1) * 8 > table_.size() * 7) Rehash(table_.empty() ? 1024 : table_.size() * 2);
        std::uint64_t& slot = table_[Place(text, hash)];
        if (slot != Empty) return false;
        if (blocks_.empty() || blocks_.back().size() + text.size() > std::min(blocks_.back().capacity(), MaxBlockCapacity)) {
            if (blocks_.size() >= MaxBlocks) throw std::length_error("path set");
            // The first block is small, so that a small run takes little memory; the others are huge
            // pages, which cost less to touch than as many small ones.
            const unsigned bits = blocks_.empty() ? FirstBlockBits : StartBits;
            blocks_.emplace_back().reserve(std::max((std::size_t{1} << bits) - 1, MaxLength));
        }
        auto& block = blocks_.back();
        slot = Tag(hash) | (std::uint64_t{blocks_.size() - 1} << BlockShift) | (std::uint64_t{block.size()} << LengthBits) |
               text.size();
        block.append(text);
        ++count_;
        return true;
    }

private:
    // A slot: 16 bits of the text's hash, so that probing compares few texts; the block; where the text
    // starts in it; its length. No path the engine makes is as long as MaxLength.
    static constexpr unsigned LengthBits = 16;
    static constexpr unsigned StartBits = 21;
    static constexpr unsigned BlockShift = LengthBits + StartBits;
    static constexpr unsigned BlockBits = 11;
    static constexpr std::size_t MaxLength = (std::size_t{1} << LengthBits) - 1;
    // The largest block is a huge page (bulk_allocator.h), its string's end mark included, and every
    // text in a block starts within StartBits.
    static constexpr unsigned FirstBlockBits = 16;
    static constexpr std::size_t MaxBlockCapacity = (std::size_t{1} << StartBits) - 1;
    static constexpr std::size_t MaxBlocks = std::size_t{1} << BlockBits;
    static constexpr std::uint64_t Empty = ~std::uint64_t{0};

    static std::uint64_t Tag(std::size_t hash) noexcept { return std::uint64_t{(hash >> 48) & 0xFFFF} << 48; }

    NativeView Text(std::uint64_t slot) const noexcept {
        const auto length = static_cast<std::size_t>(slot & MaxLength);
        const auto start = static_cast<std::size_t>((slot >> LengthBits) & ((std::uint64_t{1} << StartBits) - 1));
        const auto block = static_cast<std::size_t>((slot >> BlockShift) & (MaxBlocks - 1));
        return NativeView(blocks_[block]).substr(start, length);
    }

    // The slot that holds `text`, or the empty one where it would go (linear probing; the table is at
    // most seven eighths full, so there always is one).
    std::size_t Place(NativeView text, std::size_t hash) const noexcept {
        const std::size_t mask = table_.size() - 1;
        const std::uint64_t tag = Tag(hash);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint64_t slot = table_[at];
            if (slot == Empty || ((slot & Tag(~std::size_t{0})) == tag && Text(slot) == text)) return at;
        }
    }

    void Rehash(std::size_t size) {
        BulkVector<std::uint64_t> table(size, Empty);
        const std::size_t mask = table.size() - 1;
        for (const std::uint64_t slot : table_) {
            if (slot == Empty) continue;
            std::size_t at = Hash(Text(slot)) & mask;
            while (table[at] != Empty) at = (at + 1) & mask;
            table[at] = slot;
        }
        table_ = std::move(table);
    }

    std::vector<BulkString<std::filesystem::path::value_type>> blocks_;  // never beyond their first capacity, so that they never move
    BulkVector<std::uint64_t> table_;  // slots, or Empty; a power of two long
    std::size_t count_ = 0;
};

}  // namespace zuv
