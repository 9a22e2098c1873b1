/*
 * Plans the named corpus from the seed and writes each planned file through one TwinWriter to
 * FOLDER/NAME.zuv and FOLDER/NAME.zip. It returns the file count, the uncompressed and written
 * byte totals, and the elapsed seconds.
 */
#include "bench/write_corpus.h"

#include <chrono>

#include "bench/corpus_plan.h"
#include "bench/twin_writer.h"

namespace zuv::bench {

CorpusSummary WriteCorpus(const std::string& corpus, std::uint64_t seed, const std::filesystem::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    const Vocabulary words(seed);
    const std::vector<PlannedFile> files = PlanCorpus(corpus, seed, words);
    TwinWriter writer(folder / (corpus + ".zuv"), folder / (corpus + ".zip"));
    CorpusSummary summary;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each file's content seed comes from the run's seed, 200 plus the corpus's number, and
        // the file's index.
        Content content(files[i].kind, DeriveSeed(seed, 200 + CorpusNumber(corpus), i), words);
        writer.Add(files[i].name, files[i].size, content);
        summary.bytes += files[i].size;
    }
    // Finish must run before the byte counts are read, since the directories it appends are part
    // of them.
    writer.Finish();
    summary.files = files.size();
    summary.zuvBytes = writer.ZuvBytes();
    summary.zipBytes = writer.ZipBytes();
    summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

}  // namespace zuv::bench
