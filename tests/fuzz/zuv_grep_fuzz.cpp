// Any bytes as a pattern and a file for `zuv grep`'s search: no crash, no hang, and the lines that the
// scanner selects from data fed in pieces are those that the pattern selects line by line.
//
// The input is one byte of rules (bit 0 -E, 1 -i, 2 -w, 3 -x, 4 -v, 5 context, 6-7 how the data is
// cut into pieces), the pattern up to the first newline (at most 200 bytes), then the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/grep_pattern.h"
#include "cli/grep_search.h"

namespace {

using zuv::cli::LinePattern;
using zuv::cli::ScannedLine;

struct Told {
    std::uint64_t number;
    std::string head;
    bool binary;
    bool selected;
    bool operator==(const Told&) const = default;
};

class Recorder final : public zuv::cli::LineSink {
public:
    explicit Recorder(const LinePattern& pattern) : pattern_(pattern) {}
    std::vector<Told> told;

    bool Selected(const ScannedLine& line) override {
        told.push_back({line.number, std::string(line.head), line.binary, true});
        pattern_.ForEachMatch(line.searched, [&](zuv::cli::MatchSpan match) {
            if (match.end <= match.start || match.end > line.searched.size()) std::abort();
        });
        return true;
    }
    void Passed(const ScannedLine& line) override {
        told.push_back({line.number, std::string(line.head), line.binary, false});
    }

private:
    const LinePattern& pattern_;
};

constexpr std::size_t HeadBytes = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) return 0;
    const unsigned rules = bytes[0];
    const std::string_view rest(reinterpret_cast<const char*>(bytes + 1), size - 1);
    const std::size_t newline = rest.find('\n');
    if (newline == std::string_view::npos || newline > 200) return 0;
    const std::string_view data = rest.substr(newline + 1);

    zuv::cli::PatternRules patternRules{(rules & 1) != 0, (rules & 2) != 0, (rules & 4) != 0, (rules & 8) != 0};
    std::optional<LinePattern> pattern;
    try {
        pattern.emplace(std::vector<std::string>{std::string(rest.substr(0, newline))}, patternRules);
    } catch (const zuv::cli::PatternError&) {
        return 0;
    }
    zuv::cli::ScanRules scanRules;
    scanRules.invert = (rules & 16) != 0;
    scanRules.everyLine = (rules & 32) != 0;
    scanRules.headBytes = HeadBytes;

    // The data in pieces of 1, 7 or 64 bytes, or whole.
    const std::size_t piece = std::array<std::size_t, 4>{1, 7, 64, data.size() + 1}[rules >> 6];
    Recorder recorder(*pattern);
    zuv::cli::LineScanner scanner(*pattern, scanRules, recorder);
    for (std::size_t at = 0; at < data.size(); at += piece) {
        const std::string_view part = data.substr(at, piece);
        scanner.Feed(std::as_bytes(std::span(part.data(), part.size())));
    }
    scanner.Finish();

    // The same lines, split one by one.
    std::vector<Told> expected;
    const std::size_t nul = std::min(data.find('\0'), data.size());
    std::uint64_t number = 1;
    for (std::size_t start = 0; start < data.size(); ++number) {
        const std::size_t end = std::min(data.find('\n', start), data.size());
        std::string line(data.substr(start, end - start));
        std::string searched = line;
        if (pattern->searchesFoldedText()) std::transform(searched.begin(), searched.end(), searched.begin(), zuv::cli::FoldAscii);
        const bool matches = pattern->Find(searched, 0, searched.size()).has_value();
        const bool selected = matches != scanRules.invert;
        if (selected || scanRules.everyLine) expected.push_back({number, line.substr(0, HeadBytes), nul < end, selected});
        start = end + 1;
    }
    if (recorder.told != expected) std::abort();
    return 0;
}
