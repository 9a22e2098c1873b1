/*
 * Wraps a low-level FUSE session over a MountedPackage. The constructor makes the session from the
 * given arguments, Mount attaches it to a directory, and Serve runs the multithreaded loop until
 * it ends. The destructor unmounts only when Mount succeeded, then destroys the session.
 */
#include "mount/fuse_mount.h"

#include <csignal>
#include <new>
#include <stdexcept>

namespace zuv::mount {

FuseMount::FuseMount(const fuse_lowlevel_ops& ops, MountedPackage& mounted, const std::vector<std::string>& arguments) {
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    for (const std::string& argument : arguments) fuse_opt_add_arg(&args, argument.c_str());
    // The package is the user data handed to the request handlers in ops, so it must outlive the
    // session.
    session_ = fuse_session_new(&args, &ops, sizeof ops, &mounted);
    fuse_opt_free_args(&args);
    if (session_ == nullptr) throw std::runtime_error("cannot set the mount up");
}

FuseMount::~FuseMount() {
    if (mounted_) fuse_session_unmount(session_);
    fuse_session_destroy(session_);
}

bool FuseMount::Mount(const std::string& mountPoint) {
    mounted_ = fuse_session_mount(session_, mountPoint.c_str()) == 0;
    return mounted_;
}

bool FuseMount::Serve(unsigned readers) {
    fuse_loop_config* config = fuse_loop_cfg_create();
    if (config == nullptr) throw std::bad_alloc();
    // Allows as many request threads as readers plus four, and keeps them all idle rather than
    // ending them between requests.
    fuse_loop_cfg_set_max_threads(config, readers + 4);
    fuse_loop_cfg_set_idle_threads(config, readers + 4);
    if (fuse_set_signal_handlers(session_) != 0) {
        fuse_loop_cfg_destroy(config);
        throw std::runtime_error("cannot handle signals");
    }
    const int result = fuse_session_loop_mt(session_, config);
    fuse_remove_signal_handlers(session_);
    fuse_loop_cfg_destroy(config);
    // The loop gives the number of the signal that ended it.
    return result == 0 || result == SIGINT || result == SIGTERM || result == SIGHUP;
}

}  // namespace zuv::mount
