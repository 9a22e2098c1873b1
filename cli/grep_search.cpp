#include "cli/grep_search.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zuv::cli {

namespace {

// The newlines in `text`. Counting them is most of what a search without a match costs beyond
// inflating, so it goes sixteen bytes at a time where the processor has SSE2 (every x86-64 does),
// eight bytes at a time elsewhere: a byte loop is several times slower.
std::uint64_t CountNewlines(std::string_view text) {
    std::uint64_t count = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    while (i + 16 <= text.size()) {
        // Each byte lane counts up to 255 newlines before the lanes are summed.
        const std::size_t blocks = std::min<std::size_t>((text.size() - i) / 16, 255);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t block = 0; block < blocks; ++block, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, newline));  // a newline's lane gains 1
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());  // two sums of eight lanes
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Low7 = 0x7f7f7f7f7f7f7f7fu;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        const std::uint64_t x = word ^ (Ones * '\n');  // a zero byte where a newline was
        // The high bit of each byte set exactly where that byte of x is zero.
        const std::uint64_t zero = ~(((x & Low7) + Low7) | x) & ~Low7;
        count += ((zero >> 7) * Ones) >> 56;  // the eight bytes' 0s and 1s summed (no popcount instruction)
    }
    for (; i < text.size(); ++i) count += text[i] == '\n';
    return count;
}

std::string_view AsText(std::span<const std::byte> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

LineScanner::LineScanner(const LinePattern& pattern, const ScanRules& rules, LineSink& sink)
    : pattern_(pattern), rules_(rules), sink_(sink) {}

std::string_view LineScanner::Searched(std::string_view text) {
    if (!pattern_.searchesFoldedText()) return text;
    folded_.resize(text.size());
    std::transform(text.begin(), text.end(), folded_.begin(), FoldAscii);
    return folded_;
}

void LineScanner::Tell(bool selected, const ScannedLine& line) {
    if (selected) {
        if (!sink_.Selected(line)) stopped_ = true;
    } else if (rules_.everyLine) {
        sink_.Passed(line);
    }
}

bool LineScanner::Feed(std::span<const std::byte> data) {
    std::string_view text = AsText(data);
    if (!binary_) {
        // The lines that end before the first NUL byte are text; the one that holds it and those after
        // it are binary.
        if (const void* nul = std::memchr(text.data(), 0, text.size())) {
            const std::size_t before = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
            FeedText(text.substr(0, before));
            binary_ = true;
            text.remove_prefix(before);
        }
    }
    FeedText(text);
    return !stopped_;
}

void LineScanner::FeedText(std::string_view text) {
    if (stopped_ || text.empty()) return;
    // The line that an earlier piece began ends in this one, or goes on past it.
    if (!line_.empty() || longLine_) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            AppendToLine(text);
            return;
        }
        AppendToLine(text.substr(0, newline));
        if (stopped_) return;
        EndLine();
        text.remove_prefix(newline + 1);
    }
    const std::size_t last = text.rfind('\n');
    if (last != std::string_view::npos) {
        SearchCompleteLines(text.substr(0, last + 1));
        text.remove_prefix(last + 1);
    }
    if (!stopped_) AppendToLine(text);
}

void LineScanner::Finish() {
    if (!stopped_ && (!line_.empty() || longLine_)) EndLine();
}

// `region` is whole lines, each ending in "\n". The pattern is searched over the region at once, and
// only the lines up to a match are looked at one by one, where the sink wants them.
void LineScanner::SearchCompleteLines(std::string_view region) {
    const std::string_view searched = Searched(region);
    std::size_t counted = 0;  // newlines up to here are in lineNumber_
    auto numberAt = [&](std::size_t start) {
        if (rules_.countLines) {
            lineNumber_ += CountNewlines(region.substr(counted, start - counted));
            counted = start;
        }
        return lineNumber_;
    };
    auto tell = [&](bool selected, std::size_t start, std::size_t end) {
        const std::string_view line = region.substr(start, end - start);
        Tell(selected, {numberAt(start), line.substr(0, rules_.headBytes), line, binary_});
    };
    const bool eachLine = rules_.invert || rules_.everyLine;
    std::size_t from = 0;
    while (from < region.size() && !stopped_) {
        // Up to the last newline, not past it: in multi-line mode the empty end after it would be a line
        // start and a line end, for ^$ and the like, of a line that is not there.
        const std::optional<MatchSpan> match = pattern_.Find(searched, from, region.size() - 1);
        std::size_t matchLine = region.size();
        if (match) {
            const std::size_t before = region.substr(from, match->start - from).rfind('\n');
            matchLine = before == std::string_view::npos ? from : from + before + 1;
        }
        // The lines before the match's line hold none.
        while (eachLine && from < matchLine && !stopped_) {
            const std::size_t end = region.find('\n', from);
            tell(rules_.invert, from, end);
            from = end + 1;
        }
        if (!match || stopped_) break;
        const std::size_t end = region.find('\n', match->start);
        tell(!rules_.invert, matchLine, end);
        from = end + 1;
    }
    if (rules_.countLines) numberAt(region.size());
}

void LineScanner::AppendToLine(std::string_view part) {
    while (!part.empty() && !stopped_) {
        // A piece is searched once one byte past it has come, so that $ and word boundaries see what
        // follows it.
        const std::size_t room = LongLinePiece + 1 - line_.size();
        line_.append(part.substr(0, room));
        part.remove_prefix(std::min(room, part.size()));
        if (line_.size() < LongLinePiece + 1) return;
        if (!longLine_) head_ = line_.substr(0, rules_.headBytes);
        longLine_ = true;
        if (!lineMatched_) {
            const std::string_view searched = Searched(line_);
            if (std::optional<MatchSpan> match = pattern_.Find(searched, pieceStart_, line_.size() - 1)) {
                lineMatched_ = true;
                if (!rules_.invert) {
                    const std::string_view piece = std::string_view(line_).substr(pieceStart_, line_.size() - 1 - pieceStart_);
                    Tell(true, {lineNumber_, head_, piece, binary_});
                }
            }
        }
        // What the next piece needs of this one: the overlap, with a byte before it, and the byte past
        // the piece; nothing once the line has matched.
        const std::size_t keep = lineMatched_ ? 0 : std::min(line_.size(), pattern_.overlap() + 2);
        line_.erase(0, line_.size() - keep);
        pieceStart_ = keep == 0 ? 0 : 1;
    }
}

void LineScanner::EndLine() {
    bool matched = lineMatched_;
    if (!matched) matched = pattern_.Find(Searched(line_), pieceStart_, line_.size()).has_value();
    const std::string_view rest = std::string_view(line_).substr(pieceStart_);
    const ScannedLine line{lineNumber_, longLine_ ? std::string_view(head_) : rest.substr(0, rules_.headBytes), rest,
                           binary_};
    // A long line that matched in an earlier piece has been told already.
    if (!lineMatched_ || rules_.invert) Tell(matched != rules_.invert, line);
    if (rules_.countLines) ++lineNumber_;
    line_.clear();
    pieceStart_ = 0;
    head_.clear();
    longLine_ = false;
    lineMatched_ = false;
}

}  // namespace zuv::cli
