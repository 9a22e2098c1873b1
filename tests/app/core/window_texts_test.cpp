// The texts the window derives: failure boxes, the package test of dropped names, skipped-names notices.
#include <gtest/gtest.h>

#include "app/core/failure_text.h"
#include "app/core/package_extension.h"
#include "app/core/skipped_names_notice.h"

using namespace zuv::app;

namespace {

// FailureText appends a full stop only when the last byte is above '.' (0x2E): "/" (0x2F) gets
// one, while ".", ")", "!", ",", " " and "-" (0x2D) do not, and an empty message stays empty.
TEST(FailureText, AddsAFullStopOnlyAfterACharacterAboveIt) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Stream read error", "Stream read error."},
        {"Cannot open file \"/x\". No such file or directory", "Cannot open file \"/x\". No such file or directory."},
        {"I/O error 131", "I/O error 131."},
        {"a/", "a/."},  // "/" is 0x2F, just above "."
        {"Done.", "Done."},
        {"Error (5)", "Error (5)"},
        {"Stop!", "Stop!"},
        {"a,", "a,"},
        {"a ", "a "},
        {"a-", "a-"},  // 0x2D, just below
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9."},
    };
    for (const auto& c : cases) EXPECT_EQ(FailureText(c.message), c.shown) << c.message;
}

// Case matters, a backslash or colon after the last dot cancels the extension, an empty stem as in
// ".zuv" still counts, and "/" does not cancel it.
TEST(PackageExtension, OnlyALowerCaseZuvAfterTheLastDotBackslashOrColon) {
    const struct {
        const char* name;
        bool package;
    } cases[] = {
        {"pack.zuv", true},         {".zuv", true},
        {"/home/u/a.b/pack.zuv", true}, {"C:\\games\\pack.zuv", true},
        {"PACK.ZUV", false},        {"pack.Zuv", false},
        {"pack.zuv.bak", false},    {"pack", false},
        {"notes.txt", false},       {"dir.zuv\\pack", false},
        {"c:.zuvx", false},         {"pack.zu", false},
        {"a.zuv:stream", false},    {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasPackageExtension(c.name), c.package) << c.name;
}

TEST(SkippedNamesNotice, CountsAndListsTheFirstTenWithTheirReasons) {
    // A single name gives the singular header, and nothing is left over for the details.
    const SkippedNamesNotice one = SkippedNamesText({{"../x", zuv::SkipReason::UnsafeName}});
    EXPECT_EQ(one.text, "1 stored file was not unpacked:\n../x: " +
                            zuv::SkipReasonText(zuv::SkipReason::UnsafeName));
    EXPECT_EQ(one.details, "");

    std::vector<SkippedName> many;
    for (int i = 0; i < 12; ++i) many.push_back({"/n" + std::to_string(i), zuv::SkipReason::Link});
    // The lone byte 0xE9 is not valid UTF-8; the lines at 62 and 67 expect it shown as UTF-8 "é".
    many[0].name = "caf\xE9";
    const SkippedNamesNotice notice = SkippedNamesText(many);
    const std::string reason = zuv::SkipReasonText(zuv::SkipReason::Link);
    EXPECT_EQ(notice.text.substr(0, notice.text.find('\n')), "12 stored files were not unpacked:");
    EXPECT_NE(notice.text.find("caf\xC3\xA9: " + reason), std::string::npos);
    // "/n9" is the tenth entry and "/n10" the eleventh, so the text lists exactly ten names.
    EXPECT_NE(notice.text.find("/n9: "), std::string::npos);
    EXPECT_EQ(notice.text.find("/n10: "), std::string::npos);
    // Twelve names minus the ten listed leaves "... and 2 more" as the last line.
    EXPECT_EQ(notice.text.substr(notice.text.rfind('\n') + 1), "... and 2 more");
    // The details list every name, starting from the first, including those past the tenth.
    EXPECT_NE(notice.details.find("/n11: " + reason), std::string::npos);
    EXPECT_EQ(notice.details.substr(0, notice.details.find('\n')), "caf\xC3\xA9: " + reason);
}

}  // namespace
