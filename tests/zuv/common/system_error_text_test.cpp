// The system's error texts name the file they concern where the text leaves a place for it.
#include <gtest/gtest.h>

#include "zuv/common/errors.h"

namespace {

TEST(SystemErrorText, FillsEachPlaceWithTheSubjectOnce) {
    EXPECT_EQ(zuv::FillSystemTextPlaces("Bad EXE format for %1", "C:\\a.exe"), "Bad EXE format for C:\\a.exe");
    EXPECT_EQ(zuv::FillSystemTextPlaces("%1 and %1", "x"), "x and x");
    // A subject holding "%1" is not filled again.
    EXPECT_EQ(zuv::FillSystemTextPlaces("%1 is not valid", "a%1b"), "a%1b is not valid");
    EXPECT_EQ(zuv::FillSystemTextPlaces("File not found", "x"), "File not found");
}

}  // namespace
