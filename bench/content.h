// The bytes of the corpora's files, made a piece at a time so that no file is ever held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/prng.h"

namespace zuv::bench {

// The words that text-like files are made of; one per corpus, so the files share a language.
class Vocabulary {
public:
    explicit Vocabulary(std::uint64_t seed);
    // A word, the frequent ones far more often than the rare ones.
    const std::string& Pick(Random& random) const;
    // A lower-case word of letters only, for names.
    const std::string& Any(Random& random) const { return words_[random.Below(words_.size())]; }

private:
    std::vector<std::string> words_;
};

enum class ContentKind {
    Text,     // lines of words, numbers and punctuation (compresses about 3 to 4 times)
    Records,  // fixed-size binary records of counters, floats and tags
    Noise,    // random bytes that do not compress
    Blend,    // one of the three above, changing every megabyte or so
};

// One file's bytes: Fill(n) gives the next n, the same for the same kind, seed and words.
class Content {
public:
    Content(ContentKind kind, std::uint64_t seed, const Vocabulary& words);
    void Fill(unsigned char* out, std::size_t n);

private:
    void MakeUnit();  // the next line, record or block into unit_
    void MakeLine();
    void MakeRecord();
    void MakeNoise();

    ContentKind kind_;
    ContentKind current_;
    std::uint64_t segmentLeft_ = 0;
    Random random_;
    const Vocabulary& words_;
    std::string unit_;
    std::size_t unitPos_ = 0;
    std::uint32_t counter_ = 0;
    std::uint64_t clock_ = 1700000000000ull;
    float level_ = 100.0f;
};

}  // namespace zuv::bench
