// The window's filter and sort over 100,000 listed entries: the work done for each key the user types
// into the filter field, and for each click on a header. Typing is to stay instant: the filtering
// should take well under 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/name_filter.h"
#include "app/core/row_order.h"
#include "app/core/shown_rows.h"
#include "bench/listed_entries.h"
#include "zuv/read/entry_table.h"

using namespace zuv::app;

namespace {

constexpr std::int32_t EntryCount = zuv::bench::ListedEntryCount;

const zuv::EntryTable& Table() { return zuv::bench::ListedEntries(); }

void FilterBy(benchmark::State& state, const char* text) {
    const zuv::EntryTable& table = Table();
    const NameFilter filter(text);
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::vector<std::int32_t> entries = EntriesKept(table, EntryCount, filter);
        kept = entries.size();
        benchmark::DoNotOptimize(entries.data());
    }
    state.counters["kept"] = static_cast<double>(kept);
}

// One typed letter, a longer substring, and the patterns' forms.
void BM_FilterSubstringOneLetter(benchmark::State& state) { FilterBy(state, "e"); }
void BM_FilterSubstring(benchmark::State& state) { FilterBy(state, "LEVEL01/item_12"); }
void BM_FilterPatternStar(benchmark::State& state) { FilterBy(state, "*.dds"); }
void BM_FilterPatternClasses(benchmark::State& state) { FilterBy(state, "*/[a-c]*/item_?[0-9]*"); }

// What the grid does for a key press: filter, sort, and the map back from entries to rows.
void BM_ShowFilteredSortedByName(benchmark::State& state) {
    const zuv::EntryTable& table = Table();
    const NameFilter filter("map");
    ShownRows shown;
    for (auto _ : state) {
        shown.Show(table, EntryCount, filter, {1, false});
        benchmark::DoNotOptimize(shown.Count());
    }
}

// A header click with no filter.
void BM_SortAllBySize(benchmark::State& state) {
    const zuv::EntryTable& table = Table();
    ShownRows shown;
    for (auto _ : state) {
        shown.Show(table, EntryCount, NameFilter(), {5, true});
        benchmark::DoNotOptimize(shown.Count());
    }
}

void BM_SortAllByName(benchmark::State& state) {
    const zuv::EntryTable& table = Table();
    ShownRows shown;
    for (auto _ : state) {
        shown.Show(table, EntryCount, NameFilter(), {1, false});
        benchmark::DoNotOptimize(shown.Count());
    }
}

// The names' sort on its own, against the plainest sort of the same names by their bytes: the file
// manager's order is to cost at most twice that.
std::vector<std::int32_t> AllEntries() {
    std::vector<std::int32_t> entries(static_cast<std::size_t>(EntryCount));
    std::iota(entries.begin(), entries.end(), 0);
    return entries;
}

void BM_SortNames(benchmark::State& state) {
    const zuv::EntryTable& table = Table();
    for (auto _ : state) {
        std::vector<std::int32_t> entries = AllEntries();
        SortEntries(entries, table, {1, false});
        benchmark::DoNotOptimize(entries.data());
    }
}

void BM_SortNamesByBytes(benchmark::State& state) {
    const zuv::EntryTable& table = Table();
    for (auto _ : state) {
        std::vector<std::int32_t> entries = AllEntries();
        std::vector<std::pair<std::string_view, std::int32_t>> keyed;
        keyed.reserve(entries.size());
        for (const std::int32_t entry : entries) keyed.emplace_back(table[static_cast<std::size_t>(entry)].Name, entry);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = keyed[i].second;
        benchmark::DoNotOptimize(entries.data());
    }
}

}  // namespace

BENCHMARK(BM_FilterSubstringOneLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSubstring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPatternStar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterPatternClasses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowFilteredSortedByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAllBySize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAllByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNamesByBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
