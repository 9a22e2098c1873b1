// Writes the benchmark packages:
//   make_corpus FOLDER            FOLDER/many.zuv (100,000 entries), FOLDER/large.zuv (one of 256 MiB)
//   make_corpus --hostile FOLDER  FOLDER/claims.zuv (1 KiB claiming 2^31 - 1 entries),
//                                 FOLDER/fitting-claim.zuv (1 KiB claiming 100,000,000 entries),
//                                 FOLDER/huge.zuv (one entry of 4 GiB)
//   make_corpus --corpus mixed|tiny|big|all[,...] [--seed N] FOLDER
//                                 FOLDER/NAME.zuv and FOLDER/NAME.zip for each corpus named, the same
//                                 files in both; "all" writes the three at once, one thread each
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus.h"
#include "bench/write_corpus.h"

namespace {

// Returned by main as the exit status for any malformed command line.
int Usage() {
    std::fprintf(stderr,
                 "usage: make_corpus [--hostile] FOLDER\n"
                 "       make_corpus --corpus mixed|tiny|big|all[,...] [--seed N] FOLDER\n");
    return 2;
}

// "all" is recognised only as the whole argument. In a list such as "all,tiny", "all" is a plain
// name that main rejects, as is the empty name from "mixed,,tiny".
std::vector<std::string> CorpusNames(const std::string& list) {
    if (list == "all") return {"big", "mixed", "tiny"};  // the longest first, so the others fill the second core
    std::vector<std::string> names;
    std::stringstream in(list);
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

// Starts one thread per corpus, each writing its own files. The mutex keeps the printed lines
// whole and guards the shared failure flag. Exceptions are caught per thread, so one failing
// corpus lets the others finish, and the result is 1 if any failed.
int WriteCorpora(const std::vector<std::string>& names, std::uint64_t seed, const std::filesystem::path& folder) {
    std::mutex lock;
    bool failed = false;
    std::vector<std::thread> threads;
    for (const std::string& name : names) {
        // name is copied because the loop variable changes; everything else is taken by reference,
        // which holds because every thread is joined before those locals go away.
        threads.emplace_back([&, name] {
            try {
                const zuv::bench::CorpusSummary s = zuv::bench::WriteCorpus(name, seed, folder);
                const std::lock_guard<std::mutex> guard(lock);
                std::printf("%-6s %7llu files %12llu bytes  .zuv %11llu  .zip %11llu  %6.1f s\n", name.c_str(),
                            static_cast<unsigned long long>(s.files), static_cast<unsigned long long>(s.bytes),
                            static_cast<unsigned long long>(s.zuvBytes), static_cast<unsigned long long>(s.zipBytes),
                            s.seconds);
                std::fflush(stdout);
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> guard(lock);
                std::fprintf(stderr, "make_corpus: %s: %s\n", name.c_str(), e.what());
                failed = true;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The form is chosen by the arguments' shape: exactly "--hostile FOLDER", or a single word not
    // starting with "--", or else the option parse below.
    if (args.size() == 2 && args[0] == "--hostile") {
        const std::filesystem::path folder = args[1];
        std::filesystem::create_directories(folder);
        zuv::bench::WriteClaimingHeader(folder / "claims.zuv", std::numeric_limits<std::int32_t>::max());
        zuv::bench::WriteClaimingHeader(folder / "fitting-claim.zuv", 100000000);
        zuv::bench::WriteFourGigabyteEntry(folder / "huge.zuv");
        return 0;
    }
    if (args.size() == 1 && args[0].rfind("--", 0) != 0) {
        const std::filesystem::path folder = args[0];
        std::filesystem::create_directories(folder);
        zuv::bench::WriteManyEntries(folder / "many.zuv", 100000);
        // 256u << 20 is 268,435,456 bytes, 256 MiB.
        zuv::bench::WriteOneLargeEntry(folder / "large.zuv", 256u << 20);
        std::printf("%s\n%s\n", (folder / "many.zuv").string().c_str(), (folder / "large.zuv").string().c_str());
        return 0;
    }
    std::string corpora;
    std::uint64_t seed = 1;
    std::filesystem::path folder;
    // Options may come in any order. The folder is the first word not starting with "--"; a second
    // such word, an unknown option or an option without its value gives the usage.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--corpus" && i + 1 < args.size()) {
            corpora = args[++i];
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            char* end = nullptr;
            seed = std::strtoull(args[++i].c_str(), &end, 10);
            // The number must use the whole word: "12x" stops at 'x' and is refused.
            if (*end != '\0') return Usage();
        } else if (folder.empty() && args[i].rfind("--", 0) != 0) {
            folder = args[i];
        } else {
            return Usage();
        }
    }
    // Both a corpus list and a folder are required.
    if (corpora.empty() || folder.empty()) return Usage();
    const std::vector<std::string> names = CorpusNames(corpora);
    // Every name is checked before the folder is made or any thread starts, so one bad name means
    // nothing is written.
    for (const std::string& name : names) {
        if (name != "mixed" && name != "tiny" && name != "big") return Usage();
    }
    std::filesystem::create_directories(folder);
    return WriteCorpora(names, seed, folder);
}
