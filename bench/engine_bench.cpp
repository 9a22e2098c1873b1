// The engine's two hot paths: walking a large directory, and unpacking a large stored file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/corpus.h"
#include "zuv/directory_walk.h"
#include "zuv/unpack.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Corpus() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / "zuv-bench-corpus";
        fs::create_directories(f);
        if (!fs::exists(f / "many.zuv")) zuv::bench::WriteManyEntries(f / "many.zuv", 100000);
        if (!fs::exists(f / "large.zuv")) zuv::bench::WriteOneLargeEntry(f / "large.zuv", 64u << 20);
        return f;
    }();
    return folder;
}

void WalkHundredThousandEntries(benchmark::State& state) {
    const fs::path package = Corpus() / "many.zuv";
    for (auto _ : state) {
        auto directory = zuv::ReadPackageDirectory(package);
        benchmark::DoNotOptimize(directory);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(WalkHundredThousandEntries)->Unit(benchmark::kMillisecond);

void UnpackLargeEntry(benchmark::State& state) {
    const fs::path package = Corpus() / "large.zuv";
    const fs::path out = Corpus() / "out";
    auto directory = zuv::ReadPackageDirectory(package);
    for (auto _ : state) {
        zuv::UnpackOutcome result = zuv::Unpack(package, directory->Entries, directory->EntryCount, out);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(directory->Entries[0].Size));
    fs::remove_all(out);
}
BENCHMARK(UnpackLargeEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
