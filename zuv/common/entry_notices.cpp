/*
 * Gives the user-facing text of each skip reason and each tolerated damage, one fixed sentence per
 * enumerator.
 */
#include "zuv/common/entry_notices.h"

namespace zuv {

std::string SkipReasonText(SkipReason reason) {
    switch (reason) {
        case SkipReason::UnsafeName: return "the name leads outside the package folder";
        case SkipReason::Link: return "a symbolic link stands on its path in the package folder";
        case SkipReason::TemporaryName: return "the name is one that unpacking gives its temporary files";
        case SkipReason::Exists: return "the file exists";
        case SkipReason::WindowsCannotHold: return "Windows cannot hold this name";
    }
    // Reached only for a value outside the enumerators, which gives an empty text.
    return {};
}

std::string ToleratedDamageText(ToleratedDamage damage) {
    switch (damage) {
        case ToleratedDamage::LongerThanSize: return "the stored data goes on past its size, which alone is unpacked";
        case ToleratedDamage::ChecksumMismatch: return "the checksum of the stored data does not match";
        case ToleratedDamage::ChecksumMissing: return "the stored data ends before its checksum";
    }
    // As above: a value outside the enumerators gives an empty text.
    return {};
}

}  // namespace zuv
