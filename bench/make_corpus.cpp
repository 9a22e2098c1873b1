// Writes the benchmark packages: make_corpus FOLDER
//   FOLDER/many.zuv   100,000 entries
//   FOLDER/large.zuv  one stored file of 256 MiB
#include <cstdio>
#include <filesystem>

#include "bench/corpus.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    zuv::bench::WriteManyEntries(folder / "many.zuv", 100000);
    zuv::bench::WriteOneLargeEntry(folder / "large.zuv", 256u << 20);
    std::printf("%s\n%s\n", (folder / "many.zuv").c_str(), (folder / "large.zuv").c_str());
    return 0;
}
