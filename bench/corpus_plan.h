// The names, sizes and kinds of the files of each benchmark corpus, decided by a seed alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/content.h"

namespace zuv::bench {

struct PlannedFile {
    std::string name;  // ASCII, "/" between folders
    std::uint32_t size;
    ContentKind kind;
};

// "mixed": about 400 MiB in 3,000 files of 1 KiB to 40 MiB, most of them small, in folders 1 to 4 deep.
// "tiny": 100,000 files of 200 B to 4 KiB in about 500 folders.
// "big": one file of 1 GiB that compresses about 2.5 times.
// Throws for any other name.
std::vector<PlannedFile> PlanCorpus(const std::string& corpus, std::uint64_t seed, const Vocabulary& words);

// A number for `corpus` that keeps the corpora's random streams apart.
std::uint64_t CorpusNumber(const std::string& corpus);

}  // namespace zuv::bench
