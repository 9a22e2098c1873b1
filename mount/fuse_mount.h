// One FUSE mount of the package file system: made, mounted on a folder, served, unmounted when it ends.
#pragma once

#include <string>
#include <vector>

#include <fuse_lowlevel.h>

#include "mount/package_filesystem.h"

namespace zuv::mount {

class FuseMount {
public:
    // `arguments` are libfuse's command line ("zuv", "-o", options). Throws where libfuse refuses them.
    FuseMount(const fuse_lowlevel_ops& ops, MountedPackage& mounted, const std::vector<std::string>& arguments);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    // False where the kernel refused the mount (libfuse has said why on standard error).
    bool Mount(const std::string& mountPoint);

    // Until unmounted, or until SIGINT, SIGTERM or SIGHUP, which end it as an unmount does, with at
    // most `readers` + 4 threads taking the kernel's requests: the readers' and a few more, so that
    // names and attributes are answered while every reader is busy. False when the loop failed.
    bool Serve(unsigned readers);

private:
    fuse_session* session_ = nullptr;
    bool mounted_ = false;
};

}  // namespace zuv::mount
