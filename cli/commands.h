// The commands of `zuv`. Each returns the exit status; a failure that ends a command is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuv::cli {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;  // a failure, or something the user asked for was not done
inline constexpr int ExitUsage = 2;

struct ListOptions {
    std::string package;
    bool json = false;
};

struct ExtractOptions {
    std::string package;
    std::string destination = ".";
    std::vector<std::string> patterns;
    bool keepExisting = false;
    // Stored files written at once; 0 for one per core.
    unsigned threads = 0;
    bool verbose = false;
    bool quiet = false;
    // Write the selected stored files' data to standard output, one after another, and nothing to disk.
    bool toStdout = false;
};

struct CreateOptions {
    std::vector<std::string> inputs;
    std::string package;     // empty: <name of the first input>.zuv
    std::string directory;   // -C: the folder the inputs are taken in
    int level = 6;
    unsigned threads = 0;    // 0 for one per core
    std::uint16_t packageVersion = 1;
    std::uint16_t entryVersion = 1;
    bool verbose = false;
    bool quiet = false;
};

struct TestOptions {
    std::string package;
};

// diff and grep follow diff's and grep's exit statuses: 0 same / a match, 1 different / none, 2 trouble.
struct DiffOptions {
    std::string oldPackage;
    std::string newPackage;
    bool json = false;
    bool quiet = false;
    bool noStrip = false;  // compare whole paths, also where each package holds one top folder
    unsigned threads = 0;  // 0 for one per core
};

struct GrepOptions {
    std::string pattern;                    // the first operand; the package's path where -e is given
    bool patternGiven = false;              // whether there is a first operand (it may be empty)
    std::vector<std::string> patterns;      // -e, each given once
    std::string package;
    std::vector<std::string> namePatterns;
    bool ignoreCase = false;
    bool filesWithMatches = false;  // -l
    bool count = false;             // -c
    bool regex = false;             // -E
    bool invert = false;            // -v
    bool words = false;             // -w
    bool wholeLines = false;        // -x
    bool onlyMatching = false;      // -o
    bool quiet = false;             // -q
    bool noMessages = false;        // -s
    bool withFilename = true;       // -H, and -h for false
    int after = -1;                 // -A; -1 for what -C says
    int before = -1;                // -B; -1 for what -C says
    int context = 0;                // -C
    unsigned threads = 0;           // 0 for one per core
};

int RunList(const ListOptions& options);
int RunExtract(const ExtractOptions& options);
int RunTest(const TestOptions& options);
int RunCreate(const CreateOptions& options);
int RunDiff(const DiffOptions& options);
int RunGrep(const GrepOptions& options);

}  // namespace zuv::cli
