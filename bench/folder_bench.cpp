// The window's folder view over 100,000 listed entries: making the folders once per package, entering
// a folder, selecting all of a folder's rows, and filtering in a folder. Entering a folder is to take
// well under 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/core/folder_tree.h"
#include "app/core/folder_view.h"
#include "bench/listed_entries.h"

using namespace zuv::app;

namespace {

std::shared_ptr<const zuv::EntryTable> Table() {
    static const auto table = std::make_shared<const zuv::EntryTable>(zuv::bench::ListedEntries());
    return table;
}

// The tree names no data: the package file only has to be there.
std::filesystem::path PackageFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / "zuv_folder_bench.zuv";
        std::ofstream(path, std::ios::binary) << "ZUV";
        return path;
    }();
    return file;
}

std::shared_ptr<const FolderTree> Tree() {
    static const auto tree = std::make_shared<const FolderTree>(FolderTree::Of(PackageFile(), *Table()));
    return tree;
}

FolderTree::Folder FolderAt(const char* path) {
    return *Tree()->Find(path);
}

void BM_MakeFolders(benchmark::State& state) {
    for (auto _ : state) {
        const FolderTree tree = FolderTree::Of(PackageFile(), *Table());
        benchmark::DoNotOptimize(tree.FolderCount());
    }
}

// A double-click on a folder row: its rows, in path order or sorted by name.
void Enter(benchmark::State& state, const char* path, RowOrder order) {
    const auto tree = Tree();
    const FolderTree::Folder folder = FolderAt(path);
    FolderView view;
    for (auto _ : state) {
        view.Show(tree, Table(), folder, FilterScope::WholePackage, NameFilter(), order);
        benchmark::DoNotOptimize(view.Count());
    }
    state.counters["rows"] = view.Count();
}
void BM_EnterPackageFolder(benchmark::State& state) { Enter(state, "", {}); }
void BM_EnterFolder(benchmark::State& state) { Enter(state, "Textures/level01", {}); }
void BM_EnterFolderSortedByName(benchmark::State& state) { Enter(state, "Textures/level01", {1, false}); }

// Ctrl+A in the package folder, then what its rows stand for: every entry of the package.
void BM_SelectAllInPackageFolder(benchmark::State& state) {
    FolderView view;
    view.Show(Tree(), Table(), FolderTree::Root, FilterScope::WholePackage, NameFilter(), {});
    std::size_t entries = 0;
    for (auto _ : state) {
        std::vector<std::int32_t> selected;
        for (std::int32_t row = 0; row < view.Count(); ++row) {
            const std::vector<std::int32_t> ofRow = view.EntriesOf(row);
            selected.insert(selected.end(), ofRow.begin(), ofRow.end());
        }
        entries = selected.size();
        benchmark::DoNotOptimize(selected.data());
    }
    state.counters["entries"] = static_cast<double>(entries);
}

// A key typed into the filter while the view is in a folder, searching it and below.
void BM_FilterInFolder(benchmark::State& state) {
    const auto tree = Tree();
    const FolderTree::Folder folder = FolderAt("Textures");
    const NameFilter filter("e");
    FolderView view;
    for (auto _ : state) {
        view.Show(tree, Table(), folder, FilterScope::FolderAndBelow, filter, {});
        benchmark::DoNotOptimize(view.Count());
    }
    state.counters["rows"] = view.Count();
}

}  // namespace

BENCHMARK(BM_MakeFolders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterPackageFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterFolderSortedByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllInPackageFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterInFolder)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
