// Writes the benchmark packages:
//   make_corpus FOLDER            FOLDER/many.zuv (100,000 entries), FOLDER/large.zuv (one of 256 MiB)
//   make_corpus --hostile FOLDER  FOLDER/claims.zuv (1 KiB claiming 2^31 - 1 entries),
//                                 FOLDER/fitting-claim.zuv (1 KiB claiming 100,000,000 entries),
//                                 FOLDER/huge.zuv (one entry of 4 GiB)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "bench/corpus.h"

int main(int argc, char** argv) {
    const bool hostile = argc == 3 && std::strcmp(argv[1], "--hostile") == 0;
    if (argc != 2 && !hostile) {
        std::fprintf(stderr, "usage: make_corpus [--hostile] FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[argc - 1];
    std::filesystem::create_directories(folder);
    if (hostile) {
        zuv::bench::WriteClaimingHeader(folder / "claims.zuv", std::numeric_limits<std::int32_t>::max());
        zuv::bench::WriteClaimingHeader(folder / "fitting-claim.zuv", 100000000);
        zuv::bench::WriteFourGigabyteEntry(folder / "huge.zuv");
        return 0;
    }
    zuv::bench::WriteManyEntries(folder / "many.zuv", 100000);
    zuv::bench::WriteOneLargeEntry(folder / "large.zuv", 256u << 20);
    std::printf("%s\n%s\n", (folder / "many.zuv").c_str(), (folder / "large.zuv").c_str());
    return 0;
}
