// zuv mount: a package as a read-only folder (FUSE 3, Linux only).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace zuv::cli {

struct MountOptions {
    std::string package;
    std::string mountPoint;
    bool foreground = false;
    // Stored files inflated at once, and threads that inflate ahead of files read through; 0 for one
    // per core.
    unsigned threads = 0;
    // The -o options as given, each a comma-separated list: allow_other, cache=MiB.
    std::vector<std::string> options;
};

// Registers `mount` on the tool's command line, filling `options`.
CLI::App* AddMountCommand(CLI::App& tool, MountOptions& options);

// Walks the package, mounts it and serves it until it is unmounted (fusermount3 -u, or Ctrl-C with -f);
// without -f the mount is served in the background once it stands, and this returns at once. Returns
// the exit status. A mount point that is not an empty folder, or one already mounted, is refused with
// a message and status 2 before the package is read; any other failure before the mount stands (the
// walk's, the mount's) is thrown, and nothing is mounted.
int RunMount(const MountOptions& options);

}  // namespace zuv::cli
