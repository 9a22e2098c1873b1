// The engine's two hot paths, walking a large directory and unpacking a large stored file, and the
// window's Open command over a large directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/core/window_core.h"
#include "app/core/window_face.h"
#include "bench/corpus.h"
#include "zuv/read/directory_walk.h"
#include "zuv/unpack/unpack.h"

using namespace zuv::app;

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

// A window that shows nothing: its Open dialog always confirms `package`, and a failure box ends the
// benchmark with the failure's text.
class QuietFace : public WindowFace {
public:
    explicit QuietFace(fs::path package) : package_(std::move(package)) {}
    std::optional<fs::path> ShowOpenDialog(Dialog) override { return package_; }
    void ShowFailureBox(const std::string& text) override { failure = text; }
    void ShowSkippedNamesBox(const SkippedNamesNotice&) override {}
    void SetStatusText(const std::string&) override {}
    void SetCommandStates(bool, bool) override {}
    void GridChanging() override {}
    void GridChanged() override {}
    void SelectRow(std::int32_t) override {}
    void ProcessMessages() override {}
    void CloseWindow() override {}

    std::optional<std::string> failure;

private:
    fs::path package_;
};

// The Open command as a click on "Open ZUV" runs it: the walk into the entry table and the grid's
// listing of it. The faces draw only the rows in view, so this is what a user waits for.
void OpenHundredThousandEntries(benchmark::State& state) {
    QuietFace face(Corpus() / "many.zuv");
    WindowCore core(face);
    core.WindowCreated();
    for (auto _ : state) {
        core.OpenClicked();
        if (face.failure) {
            state.SkipWithError(face.failure->c_str());
            break;
        }
    }
    if (core.Cells().Rows() != 100000) state.SkipWithError("the grid does not list 100,000 rows");
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(OpenHundredThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
