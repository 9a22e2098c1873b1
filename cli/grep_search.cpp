#include "cli/grep_search.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zuv::cli {

namespace {

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedCopy(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    return folded;
}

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

LinePattern::LinePattern(std::string pattern, bool regex, bool ignoreCase) : ignoreCase_(ignoreCase) {
    if (regex) {
        auto flags = std::regex_constants::egrep | std::regex_constants::optimize;
        if (ignoreCase) flags |= std::regex_constants::icase;
        regex_ = std::make_unique<std::regex>(pattern, flags);
        return;
    }
    text_ = ignoreCase ? FoldedCopy(pattern) : std::move(pattern);
    searcher_ = std::make_unique<std::boyer_moore_horspool_searcher<const char*>>(text_.data(),
                                                                                  text_.data() + text_.size());
}

std::size_t LinePattern::Find(std::string_view text) const {
    if (text_.empty()) return 0;
    if (text_.size() == 1) {
        const void* at = std::memchr(text.data(), text_[0], text.size());
        return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
    }
#ifdef __GLIBC__
    // glibc's memmem is a two-way search with vector instructions, several times faster than the rest.
    const void* at = memmem(text.data(), text.size(), text_.data(), text_.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
#else
    const char* end = text.data() + text.size();
    const char* at = (*searcher_)(text.data(), end).first;
    return at == end ? std::string_view::npos : static_cast<std::size_t>(at - text.data());
#endif
}

bool LinePattern::Matches(std::string_view line) const {
    if (regex_) return std::regex_search(line.begin(), line.end(), *regex_);
    return Find(line) != std::string_view::npos;
}

LineScanner::LineScanner(const LinePattern& pattern, bool countLines, std::size_t headBytes, MatchedLine matched)
    : pattern_(pattern), countLines_(countLines), headBytes_(headBytes), matched_(std::move(matched)) {}

std::string_view LineScanner::Folded(std::string_view text, std::string& buffer) const {
    if (!pattern_.ignoreCase() || pattern_.regex()) return text;
    buffer.resize(text.size());
    std::transform(text.begin(), text.end(), buffer.begin(), FoldAscii);
    return buffer;
}

bool LineScanner::Report(std::uint64_t lineNumber, std::string_view head) {
    if (!matched_(lineNumber, head.substr(0, headBytes_))) stopped_ = true;
    return !stopped_;
}

bool LineScanner::Feed(std::span<const std::byte> data) {
    if (stopped_) return false;
    std::string_view text = AsText(data);
    if (!sawNul_ && std::memchr(text.data(), 0, text.size()) != nullptr) sawNul_ = true;
    // The line that an earlier piece began ends in this one, or goes on past it.
    if (!line_.empty() || longLine_) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            AppendToLine(text);
            return !stopped_;
        }
        AppendToLine(text.substr(0, newline));
        EndLine();
        text.remove_prefix(newline + 1);
    }
    const std::size_t last = text.rfind('\n');
    if (last != std::string_view::npos) {
        SearchCompleteLines(text.substr(0, last + 1));
        text.remove_prefix(last + 1);
    }
    if (!stopped_) AppendToLine(text);
    return !stopped_;
}

void LineScanner::Finish() {
    if (!stopped_ && (!line_.empty() || longLine_)) EndLine();
}

// `region` is whole lines, each ending in "\n". A fixed string is searched over the region at once and
// only a match's line is looked at; a regular expression line by line.
void LineScanner::SearchCompleteLines(std::string_view region) {
    std::size_t counted = 0;  // newlines up to here are in lineNumber_
    auto lineAt = [&](std::size_t start) {
        if (countLines_) {
            lineNumber_ += CountNewlines(region.substr(counted, start - counted));
            counted = start;
        }
        return lineNumber_;
    };
    if (pattern_.regex()) {
        std::size_t start = 0;
        while (start < region.size() && !stopped_) {
            const std::size_t end = region.find('\n', start);
            const std::string_view line = region.substr(start, end - start);
            bool found = false;
            for (std::size_t piece = 0; piece < line.size() || piece == 0; piece += LongLinePiece) {
                if (pattern_.Matches(line.substr(piece, LongLinePiece))) {
                    found = true;
                    break;
                }
            }
            if (found) Report(lineAt(start), line);
            start = end + 1;
        }
    } else {
        const std::string_view searched = Folded(region, folded_);
        std::size_t from = 0;
        while (from < region.size() && !stopped_) {
            const std::size_t at = pattern_.Find(searched.substr(from));
            if (at == std::string_view::npos) break;
            const std::size_t match = from + at;
            const std::size_t lineStart = match == 0 ? 0 : region.rfind('\n', match - 1) + 1;
            const std::size_t lineEnd = region.find('\n', match + pattern_.text().size() - (pattern_.text().empty() ? 0 : 1));
            Report(lineAt(lineStart), region.substr(lineStart, lineEnd - lineStart));
            from = lineEnd + 1;
        }
    }
    if (countLines_) lineAt(region.size());
}

void LineScanner::AppendToLine(std::string_view part) {
    while (!part.empty() && !stopped_) {
        const std::size_t room = LongLinePiece - line_.size();
        line_.append(part.substr(0, room));
        part.remove_prefix(std::min(room, part.size()));
        if (line_.size() < LongLinePiece) return;
        // A full piece of a long line: search it, keep its first bytes for the report, and keep what a
        // fixed string could still need of it when it goes on in the next piece.
        if (!longLine_) head_ = line_.substr(0, headBytes_);
        longLine_ = true;
        if (!lineMatched_ && pattern_.Matches(Folded(line_, folded_))) {
            lineMatched_ = true;
            Report(lineNumber_, head_);
        }
        const std::size_t keep = pattern_.regex() || lineMatched_ ? 0 : std::max<std::size_t>(pattern_.text().size(), 1) - 1;
        line_.erase(0, line_.size() - keep);
    }
}

void LineScanner::EndLine() {
    if (!lineMatched_ && pattern_.Matches(Folded(line_, folded_))) Report(lineNumber_, longLine_ ? head_ : line_);
    if (countLines_) ++lineNumber_;
    line_.clear();
    head_.clear();
    longLine_ = false;
    lineMatched_ = false;
}

}  // namespace zuv::cli
