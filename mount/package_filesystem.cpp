#include "mount/package_filesystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace zuv::mount {

namespace {

MountedPackage& Mounted() { return *static_cast<MountedPackage*>(fuse_get_context()->private_data); }

// The kernel's paths start with "/"; the tree's paths do not.
std::string_view TreePath(const char* path) {
    std::string_view p(path);
    while (p.starts_with('/')) p.remove_prefix(1);
    return p;
}

void FillStat(const MountedPackage& mounted, PackageTree::Node node, struct stat* st) {
    std::memset(st, 0, sizeof *st);
    if (node.file == nullptr) {
        st->st_mode = S_IFDIR | 0555;
        st->st_nlink = 2;
    } else {
        const EntryRow entry = mounted.entries[node.file->entry];
        st->st_mode = S_IFREG | 0444;
        st->st_nlink = 1;
        // What unpacking writes: Size bytes, or an empty file for an entry without data.
        st->st_size = entry.HasData() ? static_cast<off_t>(entry.Size) : 0;
        st->st_blocks = (st->st_size + 511) / 512;
        st->st_blksize = 1 << 20;  // programs that read the file through read it in large pieces
    }
    st->st_uid = mounted.owner;
    st->st_gid = mounted.group;
    st->st_atim = st->st_mtim = st->st_ctim = mounted.time;
}

// No failure may cross into the C library: anything unforeseen is an I/O error of that call.
template <typename Call>
int Guarded(Call call) noexcept {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        return -ENOMEM;
    } catch (...) {
        return -EIO;
    }
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    // Reads in pieces of up to 1 MiB, the spacing of the access points, rather than 128 KiB: fewer
    // round trips through the kernel for a file read through.
    connection->max_readahead = std::max<unsigned>(connection->max_readahead, 1u << 20);
    connection->max_write = 1u << 20;
    // Listings carry each child's type, which is all that a walk of the tree (ls -R, find) needs:
    // attributes with every listing make the kernel take in every entry of every folder listed,
    // which spares a request per child to a program that looks at each (ls -l, du, cp -r), and
    // slows a walk four times.
    connection->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    if (Mounted().listAttributes) connection->want |= FUSE_CAP_READDIRPLUS & connection->capable;
    // Nothing below the mount ever changes: the kernel may keep names, attributes and data for good.
    config->kernel_cache = 1;
    config->entry_timeout = 3600;
    config->attr_timeout = 3600;
    config->negative_timeout = 3600;
    return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    return Guarded([&] {
        MountedPackage& mounted = Mounted();
        const auto node = mounted.tree.Lookup(TreePath(path));
        if (!node) return -ENOENT;
        FillStat(mounted, *node, st);
        return 0;
    });
}

// A listing is given in pieces, each from the offset that the entry before it named: 1 and 2 follow
// "." and "..", and a child's is 3 past the tree's place of the child after it. With the offsets the
// library hands a listing with attributes on (and the kernel keeps each child's name and attributes
// from it) instead of asking for each child again.
constexpr off_t FirstChildOffset = 3;

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info*,
            fuse_readdir_flags flags) {
    return Guarded([&] {
        MountedPackage& mounted = Mounted();
        const std::string_view folder = TreePath(path);
        const auto node = mounted.tree.Lookup(folder);
        if (!node) return -ENOENT;
        if (node->file != nullptr) return -ENOTDIR;
        const auto none = static_cast<fuse_fill_dir_flags>(0);
        if (offset < 1 && fill(buffer, ".", nullptr, 1, none) != 0) return 0;
        if (offset < 2 && fill(buffer, "..", nullptr, 2, none) != 0) return 0;
        const bool plus = (flags & FUSE_READDIR_PLUS) != 0;
        const PackageTree::Position from = offset < FirstChildOffset
                                               ? mounted.tree.FirstChild(folder)
                                               : static_cast<PackageTree::Position>(offset - FirstChildOffset);
        // A plain listing takes only each child's type from its attributes.
        struct stat st {};
        std::string name;
        mounted.tree.ForEachChild(folder, from, [&](std::string_view childName, PackageTree::Node child,
                                                    PackageTree::Position next) {
            name.assign(childName);
            if (plus) {
                FillStat(mounted, child, &st);
            } else {
                st.st_mode = child.file == nullptr ? S_IFDIR : S_IFREG;
            }
            return fill(buffer, name.c_str(), &st, static_cast<off_t>(next) + FirstChildOffset,
                        plus ? FUSE_FILL_DIR_PLUS : none) == 0;
        });
        return 0;
    });
}

// Listings stay in the kernel's page cache for as long as the mount lives, like names, attributes and
// file pages: nothing below the mount ever changes.
int OpenDir(const char* path, fuse_file_info* info) {
    return Guarded([&] {
        const auto node = Mounted().tree.Lookup(TreePath(path));
        if (!node) return -ENOENT;
        if (node->file != nullptr) return -ENOTDIR;
        info->keep_cache = 1;
        info->cache_readdir = 1;
        return 0;
    });
}

int Open(const char* path, fuse_file_info* info) {
    return Guarded([&] {
        if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & O_TRUNC) != 0) return -EROFS;
        MountedPackage& mounted = Mounted();
        const auto node = mounted.tree.Lookup(TreePath(path));
        if (!node) return -ENOENT;
        if (node->file == nullptr) return -EISDIR;
        info->fh = reinterpret_cast<std::uint64_t>(mounted.files.Open(node->file->entry).release());
        info->keep_cache = 1;
        return 0;
    });
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
    return Guarded([&] {
        if (offset < 0) return -EINVAL;
        auto* handle = reinterpret_cast<EntryFiles::Handle*>(info->fh);
        try {
            const std::size_t got = handle->Read(static_cast<std::uint64_t>(offset),
                                                 std::span(reinterpret_cast<std::byte*>(buffer), size));
            return static_cast<int>(got);
        } catch (const Error&) {
            return -EIO;  // reported once per file by the handle
        }
    });
}

int Release(const char*, fuse_file_info* info) {
    delete reinterpret_cast<EntryFiles::Handle*>(info->fh);
    return 0;
}

int StatFs(const char*, struct statvfs* st) {
    std::memset(st, 0, sizeof *st);
    st->f_bsize = 4096;
    st->f_frsize = 4096;
    st->f_namemax = 255;
    st->f_flag = ST_RDONLY;
    return 0;
}

int Access(const char* path, int mode) {
    return Guarded([&] {
        if (!Mounted().tree.Lookup(TreePath(path))) return -ENOENT;
        return (mode & W_OK) != 0 ? -EROFS : 0;
    });
}

// Every call that would change the tree or a file.
int ReadOnly(const char*, mode_t) { return -EROFS; }
int ReadOnlyNode(const char*, mode_t, dev_t) { return -EROFS; }
int ReadOnlyPath(const char*) { return -EROFS; }
int ReadOnlyLink(const char*, const char*) { return -EROFS; }
int ReadOnlyRename(const char*, const char*, unsigned int) { return -EROFS; }
int ReadOnlyChmod(const char*, mode_t, fuse_file_info*) { return -EROFS; }
int ReadOnlyChown(const char*, uid_t, gid_t, fuse_file_info*) { return -EROFS; }
int ReadOnlyTruncate(const char*, off_t, fuse_file_info*) { return -EROFS; }
int ReadOnlyWrite(const char*, const char*, size_t, off_t, fuse_file_info*) { return -EROFS; }
int ReadOnlyCreate(const char*, mode_t, fuse_file_info*) { return -EROFS; }
int ReadOnlyTimes(const char*, const timespec*, fuse_file_info*) { return -EROFS; }
int ReadOnlySetXattr(const char*, const char*, const char*, size_t, int) { return -EROFS; }
int ReadOnlyRemoveXattr(const char*, const char*) { return -EROFS; }
int ReadOnlyAllocate(const char*, int, off_t, off_t, fuse_file_info*) { return -EROFS; }

fuse_operations MakeOperations() {
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.release = Release;
    ops.statfs = StatFs;
    ops.access = Access;
    ops.mknod = ReadOnlyNode;
    ops.mkdir = ReadOnly;
    ops.unlink = ReadOnlyPath;
    ops.rmdir = ReadOnlyPath;
    ops.symlink = ReadOnlyLink;
    ops.link = ReadOnlyLink;
    ops.rename = ReadOnlyRename;
    ops.chmod = ReadOnlyChmod;
    ops.chown = ReadOnlyChown;
    ops.truncate = ReadOnlyTruncate;
    ops.write = ReadOnlyWrite;
    ops.create = ReadOnlyCreate;
    ops.utimens = ReadOnlyTimes;
    ops.setxattr = ReadOnlySetXattr;
    ops.removexattr = ReadOnlyRemoveXattr;
    ops.fallocate = ReadOnlyAllocate;
    return ops;
}

}  // namespace

const fuse_operations& PackageOperations() {
    static const fuse_operations operations = MakeOperations();
    return operations;
}

}  // namespace zuv::mount
