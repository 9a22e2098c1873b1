// zuv mount: walks the package once into the compact table, decides its tree as unpacking would, then
// mounts that tree read-only and serves it, in the foreground with -f or else in the background.
#include "cli/mount_command.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/display_text.h"
#include "cli/messages.h"
#include "cli/open_package.h"
#include "cli/platform.h"
#include "mount/entry_files.h"
#include "mount/fuse_mount.h"
#include "mount/package_filesystem.h"
#include "zuv/read/directory_walk.h"
#include "zuv/unpack/output_tree.h"
#include "zuv/unpack/package_tree.h"

namespace zuv::cli {

using mount::EntryFiles;
using mount::FuseMount;
using mount::MountedPackage;
using mount::PackageOperations;

namespace {

constexpr std::size_t DefaultCacheMiB = 64;

struct FuseSettings {
    bool allowOther = false;
    bool listAttributes = false;
    std::size_t cacheBytes = DefaultCacheMiB << 20;
};

// -o allow_other, -o readdirplus, -o cache=MiB, several in one list with commas or in several -o.
FuseSettings ParseSettings(const std::vector<std::string>& lists) {
    FuseSettings settings;
    for (const std::string& list : lists) {
        std::size_t from = 0;
        while (from <= list.size()) {
            const std::size_t comma = std::min(list.find(',', from), list.size());
            const std::string option = list.substr(from, comma - from);
            from = comma + 1;
            if (option == "allow_other") {
                settings.allowOther = true;
            } else if (option == "readdirplus") {
                settings.listAttributes = true;
            } else if (option.starts_with("cache=")) {
                const std::string value = option.substr(6);
                char* end = nullptr;
                errno = 0;
                const unsigned long long mib = std::strtoull(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || errno != 0 || value.front() == '-' || mib > (std::size_t{1} << 20)) {
                    throw CLI::ValidationError("-o cache", "MiB must be a whole number from 0 to 1048576: " + value);
                }
                settings.cacheBytes = static_cast<std::size_t>(mib) << 20;
            } else {
                throw CLI::ValidationError("-o", "unknown mount option: " + option);
            }
        }
    }
    return settings;
}

// A path of /proc/self/mountinfo, where the kernel writes space, tab, newline and "\\" as octal escapes.
std::string UnescapeMountInfo(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                plain += static_cast<char>(std::stoi(std::string(digits), nullptr, 8));
                i += 3;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// True where a file system is mounted on `folder`: it lies on another device than its parent, or it
// is the root of one (a folder bound onto itself), as /proc/self/mountinfo tells.
bool IsMountPoint(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
    if (error) return false;
    struct stat self {}, parent {};
    if (stat(canonical.c_str(), &self) != 0 || stat(canonical.parent_path().c_str(), &parent) != 0) return false;
    if (self.st_dev != parent.st_dev || canonical == canonical.root_path()) return true;
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parentId, device, root, point;
        fields >> id >> parentId >> device >> root >> point;
        if (UnescapeMountInfo(point) == canonical.string()) return true;
    }
    return false;
}

// A value of fuse's -o list with its commas and backslashes escaped.
std::string OptionValue(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == ',' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Serves the mount from a child process that leaves the terminal's session; the parent ends as soon as
// the child runs. Standard error stays open where it is a terminal, for the failures that reads meet;
// anything else (a pipe) is let go, so that whoever reads it sees its end when the tool returns.
void ServeInBackground() {
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error(std::string("cannot go to the background: ") + std::strerror(errno));
    if (child > 0) _exit(ExitSuccess);
    setsid();
    if (chdir("/") != 0) { /* the tree is served from memory and open files: the folder does not matter */ }
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (!IsTerminal(stderr)) dup2(null, STDERR_FILENO);
        if (null > STDERR_FILENO) close(null);
    }
}

// Why `folder` cannot take the mount, or "": it must be a folder, empty, and not a mount point
// already (the kernel would lay the package over what is there, hiding it).
std::string MountPointRefusal(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (status.type() == std::filesystem::file_type::not_found) return "no such folder";
    if (error) return error.message();
    if (!std::filesystem::is_directory(status)) return "not a folder";
    if (IsMountPoint(folder)) return "already mounted";
    const std::filesystem::directory_iterator children(folder, error);
    if (error) return error.message();
    if (children != std::filesystem::directory_iterator()) return "the folder is not empty";
    return "";
}

}  // namespace

CLI::App* AddMountCommand(CLI::App& tool, MountOptions& options) {
    CLI::App* command = tool.add_subcommand("mount", "Show a package as a read-only folder (FUSE)");
    command->add_flag("-f,--foreground", options.foreground, "Stay in the foreground; Ctrl-C unmounts");
    command->add_option("-o", options.options,
                        "Mount options, separated by commas: allow_other (other users may read it too), "
                        "readdirplus (listings carry attributes: quicker ls -l, du, cp -r over many files, "
                        "slower ls -R and find), "
                        "cache=MiB (memory for the readers and the access points; default 64)")
        ->type_name("OPTIONS")
        ->allow_extra_args(false);
    command->add_option("-j,--threads", options.threads,
                        "Stored files inflated at once, and threads that inflate ahead of files read through "
                        "(default: one per core)")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    command->add_option("PACKAGE", options.package, "The .zuv package to mount")->required()->type_name("");
    command->add_option("MOUNTPOINT", options.mountPoint, "An empty folder to show it in")->required()->type_name("");
    command->footer("\nExample:\n  zuv mount data.zuv /mnt/data   then: fusermount3 -u /mnt/data");
    command->parse_complete_callback([&options] { ParseSettings(options.options); });
    return command;
}

int RunMount(const MountOptions& options) {
    const FuseSettings settings = ParseSettings(options.options);
    if (const std::string refusal = MountPointRefusal(ArgumentPath(options.mountPoint)); !refusal.empty()) {
        PrintError("cannot mount on " + EscapeControls(options.mountPoint) + ": " + refusal);
        return ExitUsage;
    }
    const std::filesystem::path packagePath = std::filesystem::absolute(ArgumentPath(options.package));

    // The directory once, into the compact table; a failure ends the mount before anything is mounted.
    std::optional<PackageTable> table = ReadPackageTable(packagePath);
    if (!table) throw NotAPackage(options.package);
    const EntryTable& entries = table->Entries;
    const PackageTree tree(MakeOutputTree(packagePath, entries));
    InputFile package = InputFile::OpenForStream(packagePath);

    // What unpacking would leave out is absent, and told once, now.
    for (const OutputTree::Skipped& skipped : tree.tree().skipped()) {
        WarnSkipped(entries[skipped.entry].Name, skipped.reason);
    }
    for (const OutputTree::Failed& failed : tree.tree().failed()) {
        PrintError("skipped \"" + DisplayName(entries[failed.entry].Name) + "\": " +
                   EscapeControls(failed.failure.what()));
    }

    struct stat packageStat {};
    if (stat(packagePath.c_str(), &packageStat) != 0) throw CannotOpenFile(packagePath.string(), errno);

    // Buffers of a reader and of a request (up to a MiB) are mapped and given back to the system when
    // freed, rather than kept by malloc in one arena per thread, where they would add up past the cache.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // The pool starts its threads at the first read that wants them, after the fork to the background.
    EntryFiles files(std::move(package), entries, settings.cacheBytes, threads,
                     [&entries](std::uint32_t entry, const Error& failure) {
                         PrintError("\"" + DisplayName(entries[entry].Name) + "\": " + EscapeControls(failure.what()));
                     });
    MountedPackage mounted{entries, tree, files, packageStat.st_mtim, getuid(), getgid(), settings.listAttributes};

    std::string mountOptions = "ro,default_permissions,subtype=zuv,fsname=" + OptionValue(packagePath.string());
    if (settings.allowOther) mountOptions += ",allow_other";
    FuseMount fuse(PackageOperations(), mounted, {"zuv", "-o", mountOptions});
    if (!fuse.Mount(options.mountPoint)) {
        throw std::runtime_error("cannot mount on " + EscapeControls(options.mountPoint));
    }
    std::fflush(stderr);
    if (!options.foreground) {
        ServeInBackground();
    } else {
        // Ctrl-C unmounts, also when the shell that started the tool had it ignored (a job started with
        // "&"): the loop installs its handlers only where a signal has none.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    return fuse.Serve(threads) ? ExitSuccess : ExitFailure;
}

}  // namespace zuv::cli
