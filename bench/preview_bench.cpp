// The preview pane's work for one row: what moving through the grid with the arrow key held down costs
// per row, and a preview of a 4 GiB entry, which must read only the 64 KiB it shows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/core/preview.h"
#include "bench/corpus.h"
#include "zuv/read/directory_walk.h"

using namespace zuv::app;

namespace {

namespace fs = std::filesystem;

struct Listed {
    fs::path path;
    std::shared_ptr<const zuv::EntryTable> table;
};

Listed List(const fs::path& path) {
    return {path, std::make_shared<const zuv::EntryTable>(zuv::ReadPackageDirectory(path)->Entries)};
}

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / "zuv-preview-bench";
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

// 1,000 rows of the many-entries package, one preview each, as the arrow key moves through them.
void BM_PreviewThousandRows(benchmark::State& state) {
    static const Listed listed = [] {
        zuv::bench::WriteManyEntries(Folder() / "many.zuv", 1000);
        return List(Folder() / "many.zuv");
    }();
    for (auto _ : state) {
        for (std::size_t row = 0; row < listed.table->size(); ++row) {
            benchmark::DoNotOptimize(PreviewOf(listed.path, (*listed.table)[row], nullptr));
        }
    }
    state.counters["time_per_row"] = benchmark::Counter(
        static_cast<double>(listed.table->size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

// A stored file of 4 GiB of zeros: the hex view of its first 64 KiB.
void BM_PreviewFourGigabyteEntry(benchmark::State& state) {
    static const Listed listed = [] {
        zuv::bench::WriteFourGigabyteEntry(Folder() / "huge.zuv");
        return List(Folder() / "huge.zuv");
    }();
    for (auto _ : state) benchmark::DoNotOptimize(PreviewOf(listed.path, (*listed.table)[0], nullptr));
}

// One stored file of 64 MiB of mixed data.
void BM_PreviewLargeMixedEntry(benchmark::State& state) {
    static const Listed listed = [] {
        zuv::bench::WriteOneLargeEntry(Folder() / "large.zuv", 64u << 20);
        return List(Folder() / "large.zuv");
    }();
    for (auto _ : state) benchmark::DoNotOptimize(PreviewOf(listed.path, (*listed.table)[0], nullptr));
}

}  // namespace

BENCHMARK(BM_PreviewThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFourGigabyteEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLargeMixedEntry)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
