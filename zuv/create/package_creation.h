// Making a package of files: each source's content compressed, on several threads where asked, and
// written in order by one PackageWriter.
//
// The package is byte for byte the same whatever the number of threads (deflate_pieces_internal.h), and
// appears whole or not at all: a failure or a stop leaves no package and keeps one that stood at the
// path as it was. A failure is the first one in the sources' order: a file that cannot be read is
// reported once every source before it has been written, never earlier.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "zuv/create/package_sources.h"
#include "zuv/create/package_writer.h"

namespace zuv {

// What the caller hears while a package is made; every call comes from the thread that called
// CreatePackage, in the sources' order.
class CreateObserver {
public:
    virtual ~CreateObserver() = default;
    virtual void SourceStarting(const PackageSource& source) { (void)source; }
    // After each piece of a source's content is in the package.
    virtual void BytesStored(std::uint64_t count) { (void)count; }
    virtual void SourceStored(const PackageSource& source) { (void)source; }
};

struct CreateOptions {
    int level = 6;                     // zlib's levels, 0 to 9
    unsigned threads = 1;              // threads that compress; the package is the same for every number
    std::uint16_t packageVersion = 1;  // the header's Version
    std::uint16_t entryVersion = 1;    // every record's Version
    // Asked before each piece is read; true ends the run, leaving no package.
    std::function<bool()> stopRequested;
    PackageLimits limits;
};

enum class CreateOutcome { Completed, Stopped };

// Writes `sources`, in their order, into a package at `package`. Throws PackageWriteError when the
// package would lie among the sources or the format cannot hold what is added (package_writer.h),
// "Cannot open file "<path>". <reason>" for a source that cannot be read, "Cannot create file" and
// "Stream write error" when the package cannot be written.
CreateOutcome CreatePackage(const std::filesystem::path& package, const PackageSources& sources,
                            CreateObserver* observer, const CreateOptions& options);

}  // namespace zuv
