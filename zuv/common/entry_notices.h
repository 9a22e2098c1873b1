// What the engine tells of an entry besides writing it or failing on it: why it passed an entry over,
// and what damage a check found that unpacking tolerates. The texts are the system's own, shared by
// every program that shows them.
#pragma once

#include <string>

namespace zuv {

enum class SkipReason {
    UnsafeName,  // the name would leave the package folder: nothing is written or made for it
    Link,        // a symbolic link stands at the package folder or at a folder of the entry's path
    TemporaryName,  // the file name is one that unpacking gives its temporary files, which a later
                    // unpack into the folder would take for one left by a killed run and remove
    Exists,      // an output file exists and keepExisting asks to leave it alone
    WindowsCannotHold,  // on Windows: a component is a device name, ends in "." or " ", or has a character
                        // that Windows refuses in names (output_paths.h)
};

// Damage that unpacking tolerates, as it writes exactly Size bytes and stops there; only a check of
// the whole stored stream finds it.
enum class ToleratedDamage {
    LongerThanSize,    // the stream goes on past Size
    ChecksumMismatch,  // the stream's Adler-32 checksum does not match its data
    ChecksumMissing,   // the stored data ends, or is damaged, after Size bytes, before the checksum
};

// Returns the reason's text, to follow the name: "the name leads outside the package folder", ...
std::string SkipReasonText(SkipReason reason);
// Returns the damage's text: "the stored data goes on past its size", ...
std::string ToleratedDamageText(ToleratedDamage damage);

}  // namespace zuv
