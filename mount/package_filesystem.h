// The file system that a mounted package is: its tree, read-only, the stored files read through their
// readers. Every call that would write gives EROFS.
#pragma once

#include <sys/types.h>

#include <ctime>

#include <fuse.h>

#include "mount/entry_files.h"
#include "mount/package_tree.h"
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
};

// The operations, which find the MountedPackage as fuse_new's private data.
const fuse_operations& PackageOperations();

}  // namespace zuv::mount
