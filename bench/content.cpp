/*
 * Vocabulary draws a fixed list of words from syllables, and Content turns a kind, a seed and that
 * list into an endless byte stream. Content builds one unit at a time into unit_ (a text line, a
 * 32-byte record or a 4096-byte noise block), and Fill copies from it until it runs out, then asks
 * MakeUnit for the next. For Blend, MakeUnit also picks which of the three kinds the next segment
 * of about half a megabyte to one and a half megabytes uses. Content holds its Vocabulary by
 * reference, so the vocabulary must outlive it.
 */
#include "bench/content.h"

#include <algorithm>
#include <cstring>

namespace zuv::bench {

namespace {
constexpr const char* Syllables[] = {"ka", "ri", "to", "mel", "an", "dor", "esh", "vi", "lun", "gar", "pe", "sol",
                                     "ith", "bra", "ne", "oth", "qua", "sen", "ur", "wyn", "zel", "fa", "ho", "tri"};
constexpr std::size_t SyllableCount = sizeof(Syllables) / sizeof(Syllables[0]);
constexpr std::size_t WordCount = 4096;
constexpr std::uint64_t SegmentBytes = 1u << 20;
constexpr const char* Tags[] = {"ENTITY\0\0", "TEXTURE\0", "SOUND\0\0\0", "SCRIPT\0\0", "MESH\0\0\0\0", "LIGHT\0\0\0"};
}  // namespace

Vocabulary::Vocabulary(std::uint64_t seed) {
    Random random(DeriveSeed(seed, 1, 0));
    words_.reserve(WordCount);
    // Short words are thrown away, so this can take more than WordCount draws. Words that repeat
    // are kept.
    while (words_.size() < WordCount) {
        std::string word;
        // Each word has one to four syllables. A single syllable has at most three letters, so
        // one-syllable words are always rejected.
        const std::uint64_t parts = 1 + random.Below(4);
        for (std::uint64_t i = 0; i < parts; ++i) word += Syllables[random.Below(SyllableCount)];
        // Four letters at least, so that no word is a name Windows keeps for a device ("con", "aux").
        if (word.size() >= 4) words_.push_back(std::move(word));
    }
}

const std::string& Vocabulary::Pick(Random& random) const {
    // The smaller of two draws favours the front of the list, as real text favours its common words.
    const std::uint64_t a = random.Below(words_.size());
    const std::uint64_t b = random.Below(words_.size());
    // Squaring the smaller draw pushes the index further toward the front. With 4096 words and a
    // minimum of 2048, the index is 2048 * 2048 / 4096 = 1024. The index stays below the size
    // because the minimum does.
    return words_[std::min(a, b) * std::min(a, b) / words_.size()];
}

Content::Content(ContentKind kind, std::uint64_t seed, const Vocabulary& words)
    : kind_(kind), current_(kind), random_(seed), words_(words) {}

// The first call finds unitPos_ and the empty unit_ both at zero, so it makes a unit first. An n
// of zero copies nothing.
void Content::Fill(unsigned char* out, std::size_t n) {
    while (n > 0) {
        if (unitPos_ == unit_.size()) MakeUnit();
        const std::size_t take = std::min(n, unit_.size() - unitPos_);
        std::memcpy(out, unit_.data() + unitPos_, take);
        unitPos_ += take;
        out += take;
        n -= take;
    }
}

void Content::MakeUnit() {
    // segmentLeft_ starts at zero, so the first Blend unit picks a kind. For the other kinds,
    // current_ keeps the constructor's value.
    if (kind_ == ContentKind::Blend && segmentLeft_ == 0) {
        // By count of segments: half text, three tenths records, a fifth noise; about 2.5 times overall.
        const std::uint64_t roll = random_.Below(10);
        current_ = roll < 5 ? ContentKind::Text : roll < 8 ? ContentKind::Records : ContentKind::Noise;
        // Segments run from 524288 to 1572863 bytes.
        segmentLeft_ = SegmentBytes / 2 + random_.Below(SegmentBytes);
    }
    unit_.clear();
    unitPos_ = 0;
    switch (current_) {
        case ContentKind::Text: MakeLine(); break;
        case ContentKind::Records: MakeRecord(); break;
        default: MakeNoise(); break;
    }
    // A unit may run past the end of its segment. The min keeps segmentLeft_ at zero instead of
    // wrapping, and the next unit starts a new segment.
    segmentLeft_ -= std::min<std::uint64_t>(segmentLeft_, unit_.size());
}

void Content::MakeLine() {
    // Each line has 3 to 16 tokens.
    const std::uint64_t count = 3 + random_.Below(14);
    for (std::uint64_t i = 0; i < count; ++i) {
        // About one separator in twelve is a comma.
        if (i > 0) unit_ += random_.Below(12) == 0 ? ", " : " ";
        if (random_.Below(20) == 0) {
            unit_ += std::to_string(random_.Below(100000));
        } else {
            unit_ += words_.Pick(random_);
        }
    }
    unit_ += random_.Below(3) == 0 ? ".\n" : "\n";
}

void Content::MakeRecord() {
    // 32 bytes in the machine's byte order: counter, category, a drifting level, a fraction, a rising
    // clock, a tag.
    char record[32];
    const std::uint32_t category = static_cast<std::uint32_t>(random_.Below(16));
    level_ += static_cast<float>(random_.Unit() - 0.5);
    const float fraction = static_cast<float>(random_.Below(1000)) / 1000.0f;
    clock_ += random_.Below(1000);
    std::memcpy(record, &counter_, 4);
    std::memcpy(record + 4, &category, 4);
    std::memcpy(record + 8, &level_, 4);
    std::memcpy(record + 12, &fraction, 4);
    std::memcpy(record + 16, &clock_, 8);
    // Each tag literal is padded with NULs to eight characters, so copying eight bytes stays
    // inside it.
    std::memcpy(record + 24, Tags[random_.Below(sizeof(Tags) / sizeof(Tags[0]))], 8);
    // The counter is unsigned and wraps to zero after 2^32 records.
    ++counter_;
    unit_.append(record, sizeof(record));
}

void Content::MakeNoise() {
    // 4096 is a multiple of eight, so the loop fills whole words and ends exactly at the end of
    // the block.
    unit_.resize(4096);
    for (std::size_t i = 0; i < unit_.size(); i += 8) {
        const std::uint64_t word = random_.Next();
        std::memcpy(unit_.data() + i, &word, 8);
    }
}

}  // namespace zuv::bench
