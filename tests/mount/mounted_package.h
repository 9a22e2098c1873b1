// A package mounted by the built `zuv mount -f` for a test, and what tests of a mount ask of the system.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/run_zuv.h"

namespace zuv::testing {

namespace fs = std::filesystem;

// Why FUSE cannot be used here, or "" when it can.
inline std::string WhyNoFuse() {
    const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    close(fd);
    if (!fs::exists("/usr/bin/fusermount3") && !fs::exists("/bin/fusermount3")) return "fusermount3 is not installed";
    return "";
}

#define SKIP_WITHOUT_FUSE()                                              \
    do {                                                                 \
        if (const std::string why = WhyNoFuse(); !why.empty()) {         \
            GTEST_SKIP() << "zuv mount needs FUSE, and " << why;        \
        }                                                                \
    } while (false)

inline bool IsMountPoint(const fs::path& folder) {
    std::ifstream mounts("/proc/self/mountinfo");
    const std::string wanted = fs::absolute(folder).lexically_normal().string();
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point == wanted) return true;
    }
    return false;
}

inline int Unmount(const fs::path& folder) {
    return std::system(("fusermount3 -u '" + folder.string() + "' 2>/dev/null").c_str());
}

inline std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `zuv mount -f` running for as long as the object lives; unmounted at the end.
class Mounted {
public:
    Mounted(const fs::path& package, const fs::path& mountPoint, std::vector<std::string> options = {})
        : mountPoint_(mountPoint), log_(mountPoint.parent_path() / (mountPoint.filename().string() + ".log")) {
        std::vector<std::string> args = {"mount", "-f"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(package.string());
        args.push_back(mountPoint.string());
        process_ = std::make_unique<ZuvProcess>(args, mountPoint.parent_path(), log_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!IsMountPoint(mountPoint_) && !process_->HasExited() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~Mounted() {
        if (IsMountPoint(mountPoint_)) Unmount(mountPoint_);
        if (process_) process_->Wait();
    }

    bool up() const { return IsMountPoint(mountPoint_); }
    int pid() const { return process_->Pid(); }
    // Sends the tool `signal` and goes on.
    void Send(int signal) { process_->Signal(signal); }
    std::string log() const { return FileText(log_); }
    // Sends the tool `signal` and waits for it to end.
    ZuvRun Stop(int signal) {
        process_->Signal(signal);
        ZuvRun run = process_->Wait();
        process_.reset();
        return run;
    }
    // Unmounts, and waits for the tool to end.
    ZuvRun End() {
        Unmount(mountPoint_);
        ZuvRun run = process_->Wait();
        process_.reset();
        return run;
    }

private:
    fs::path mountPoint_;
    fs::path log_;
    std::unique_ptr<ZuvProcess> process_;
};

}  // namespace zuv::testing
