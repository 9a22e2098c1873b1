// zuv test: inflates every stored file as extract would, writes nothing, and reports every bad entry.
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/messages.h"
#include "cli/open_package.h"
#include "zuv/entry_data.h"
#include "zuv/errors.h"
#include "zuv/input_file.h"
#include "zuv/output_paths.h"

namespace zuv::cli {

int RunTest(const TestOptions& options) {
    // A package that cannot be opened or walked is unusable: that failure ends the command.
    const PackageDirectory directory = OpenPackage(options.package);
    const InputFile package = InputFile::OpenForStream(options.package);

    std::size_t good = 0;
    std::size_t failed = 0;
    std::size_t skipped = 0;
    for (const PackageEntry& entry : directory.Entries) {
        // extract would skip this entry, so it cannot pass; its data is not looked at, as there.
        if (IsUnsafeName(entry.Name)) {
            WarnUnsafeName(entry.Name);
            ++skipped;
            continue;
        }
        if (!entry.HasData()) {
            ++good;  // becomes an empty file: nothing of the package is read for it
            continue;
        }
        try {
            InflateEntry(package, entry, nullptr);
            ++good;
        } catch (const Error& failure) {
            // One bad entry does not make the others bad: report it and go on.
            std::fputs((DisplayName(entry.Name) + ": " + failure.what() + "\n").c_str(), stderr);
            ++failed;
        }
    }

    std::cout << directory.Entries.size() << (directory.Entries.size() == 1 ? " entry" : " entries") << " tested: "
              << good << " OK, " << failed << " failed";
    if (skipped > 0) std::cout << ", " << skipped << " skipped";
    std::cout << '\n';
    return failed == 0 && skipped == 0 ? ExitSuccess : ExitFailure;
}

}  // namespace zuv::cli
