/*
 * Builds the skipped-files warning: a count heading, then up to ListedInText lines of UTF-8 name
 * and reason. Past that limit it adds a count of the rest and fills details with every line.
 * Example: 12 skipped lists 10, adds "... and 2 more", and puts all 12 lines in details.
 */
#include "app/core/skipped_names_notice.h"

#include "zuv/io/ansi_text.h"

namespace zuv::app {

namespace {
constexpr std::size_t ListedInText = 10;
}  // namespace

SkippedNamesNotice SkippedNamesText(const std::vector<SkippedName>& skipped) {
    SkippedNamesNotice notice;
    notice.text = skipped.size() == 1 ? std::string("1 stored file was not unpacked:")
                                      : std::to_string(skipped.size()) + " stored files were not unpacked:";
    std::string all;
    for (std::size_t i = 0; i < skipped.size(); ++i) {
        const std::string line = zuv::AnsiToUtf8(skipped[i].name) + ": " + zuv::SkipReasonText(skipped[i].reason);
        if (i < ListedInText) notice.text += '\n' + line;
        if (i > 0) all += '\n';
        all += line;
    }
    if (skipped.size() > ListedInText) {
        notice.text += "\n... and " + std::to_string(skipped.size() - ListedInText) + " more";
        // When every line fits in the text, details stays empty.
        notice.details = std::move(all);
    }
    return notice;
}

}  // namespace zuv::app
