// The file system that a mounted package is: its tree, read-only, the stored files read through their
// readers, served through FUSE's low-level interface, so that the kernel may keep everything it is
// told (names, attributes, listings, pages) for as long as the mount lives. Every call that would
// write gives EROFS.
#pragma once

#include <sys/types.h>

#include <ctime>

#include <fuse_lowlevel.h>

#include "mount/entry_files.h"
#include "zuv/unpack/package_tree.h"
#include "zuv/read/entry_table.h"

namespace zuv::mount {

struct MountedPackage {
    const EntryTable& entries;
    const PackageTree& tree;
    EntryFiles& files;
    timespec time;  // of every file and folder: the package file's modification time
    uid_t owner;
    gid_t group;
    // Listings carry each child's attributes, which the kernel keeps, rather than only its type.
    bool listAttributes = false;
    // Set once the kernel has said that it opens files and folders without asking, where it can.
    bool opensWithoutAsking = false;
    bool listsWithoutOpening = false;
};

// The operations, which find the MountedPackage as the session's user data.
const fuse_lowlevel_ops& PackageOperations();

}  // namespace zuv::mount
