#include "bench/corpus_plan.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace zuv::bench {

namespace {
constexpr std::uint64_t KiB = 1024, MiB = 1024 * KiB;

// `count` distinct folders, each 1 to `maxDepth` deep below the package's root.
std::vector<std::string> MakeFolders(Random& random, const Vocabulary& words, std::size_t count, std::size_t maxDepth) {
    std::vector<std::string> folders;
    std::vector<std::size_t> depths;
    std::set<std::string> taken;
    while (folders.size() < count) {
        std::string parent;
        std::size_t depth = 1;
        if (!folders.empty() && random.Below(3) != 0) {
            const std::size_t i = random.Below(folders.size());
            if (depths[i] < maxDepth) {
                parent = folders[i] + "/";
                depth = depths[i] + 1;
            }
        }
        std::string folder = parent + words.Any(random);
        if (taken.insert(folder).second) {
            folders.push_back(std::move(folder));
            depths.push_back(depth);
        }
    }
    return folders;
}

// A size spread about evenly over the orders of magnitude between `low` and `high`: an octave at
// random, then a point in it. Integers only, since the math library's exp and log may round
// differently elsewhere and the same seed must give the same sizes everywhere.
std::uint64_t LogUniform(Random& random, std::uint64_t low, std::uint64_t high) {
    std::uint64_t octaves = 0;
    while ((low << octaves) < high) ++octaves;
    for (;;) {
        const std::uint64_t base = low << random.Below(octaves);
        const std::uint64_t size = base + random.Below(base);
        if (size <= high) return size;
    }
}

ContentKind PickKind(Random& random, int textPercent, int recordsPercent) {
    const int roll = static_cast<int>(random.Below(100));
    if (roll < textPercent) return ContentKind::Text;
    if (roll < textPercent + recordsPercent) return ContentKind::Records;
    return ContentKind::Noise;
}

const char* Extension(ContentKind kind) {
    switch (kind) {
        case ContentKind::Text: return ".txt";
        case ContentKind::Records: return ".dat";
        default: return ".bin";
    }
}

// Files named after a word and their number, so that no two are alike, spread over `folders`.
std::vector<PlannedFile> PlaceFiles(Random& random, const Vocabulary& words, const std::vector<std::string>& folders,
                                    const std::vector<std::uint64_t>& sizes, int textPercent, int recordsPercent) {
    std::vector<PlannedFile> files;
    files.reserve(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const ContentKind kind = PickKind(random, textPercent, recordsPercent);
        const std::string& folder = folders[random.Below(folders.size())];
        files.push_back({folder + "/" + words.Any(random) + "_" + std::to_string(i) + Extension(kind),
                         static_cast<std::uint32_t>(sizes[i]), kind});
    }
    return files;
}

std::vector<PlannedFile> Mixed(Random& random, const Vocabulary& words) {
    constexpr std::size_t Count = 3000;
    constexpr std::uint64_t Low = 1 * KiB, High = 40 * MiB, Target = 400 * MiB;
    // Three tiers: a handful of large files, a hundred or so of middle size, and thousands of small ones.
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < Count; ++i) {
        const std::uint64_t tier = random.Below(1000);
        sizes.push_back(tier < 3 ? LogUniform(random, 4 * MiB, High)
                        : tier < 53 ? LogUniform(random, 128 * KiB, 4 * MiB)
                                    : LogUniform(random, Low, 128 * KiB));
    }
    // One scaling brings the total near 400 MiB whatever the draw; the bounds hold afterwards too.
    std::uint64_t total = 0;
    for (std::uint64_t s : sizes) total += s;
    const double scale = static_cast<double>(Target) / static_cast<double>(total);
    for (std::uint64_t& s : sizes) s = std::clamp(static_cast<std::uint64_t>(static_cast<double>(s) * scale), Low, High);
    const std::vector<std::string> folders = MakeFolders(random, words, 150, 4);
    return PlaceFiles(random, words, folders, sizes, 45, 30);
}

std::vector<PlannedFile> Tiny(Random& random, const Vocabulary& words) {
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < 100000; ++i) sizes.push_back(LogUniform(random, 200, 4 * KiB));
    const std::vector<std::string> folders = MakeFolders(random, words, 500, 3);
    return PlaceFiles(random, words, folders, sizes, 70, 25);
}
}  // namespace

std::uint64_t CorpusNumber(const std::string& corpus) {
    if (corpus == "mixed") return 1;
    if (corpus == "tiny") return 2;
    if (corpus == "big") return 3;
    throw std::invalid_argument("no corpus named " + corpus + " (mixed, tiny, big)");
}

std::vector<PlannedFile> PlanCorpus(const std::string& corpus, std::uint64_t seed, const Vocabulary& words) {
    Random random(DeriveSeed(seed, 100 + CorpusNumber(corpus), 0));
    if (corpus == "mixed") return Mixed(random, words);
    if (corpus == "tiny") return Tiny(random, words);
    return {{"world/" + words.Any(random) + ".pak", static_cast<std::uint32_t>(1024 * MiB), ContentKind::Blend}};
}

}  // namespace zuv::bench
