#include "mount/package_filesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::mount {

namespace {

// Nothing below the mount ever changes: the kernel may keep names, attributes and data for good.
constexpr double ForGood = 365.0 * 24 * 3600;

MountedPackage& Mounted(fuse_req_t request) { return *static_cast<MountedPackage*>(fuse_req_userdata(request)); }

void FillStat(const MountedPackage& mounted, PackageTree::Inode inode, PackageTree::Node node, struct stat* st) {
    std::memset(st, 0, sizeof *st);
    st->st_ino = inode;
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

fuse_entry_param Entry(const MountedPackage& mounted, PackageTree::Inode inode, PackageTree::Node node) {
    fuse_entry_param entry{};
    entry.ino = inode;
    entry.generation = 1;
    FillStat(mounted, inode, node, &entry.attr);
    entry.attr_timeout = ForGood;
    entry.entry_timeout = ForGood;
    return entry;
}

// No failure may cross into the C library: anything unforeseen is an I/O error of that call, which
// `call` answers itself when it succeeds and otherwise returns as a positive errno.
template <typename Call>
void Guarded(fuse_req_t request, Call call) noexcept {
    int error = 0;
    try {
        error = call();
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
    } catch (...) {
        error = EIO;
    }
    if (error != 0) fuse_reply_err(request, error);
}

void Init(void* data, fuse_conn_info* connection) {
    MountedPackage& mounted = *static_cast<MountedPackage*>(data);
    // An open of a file or a folder needs nothing of the server: the kernel that can do without is
    // told so at the first one (ENOSYS), and keeps the pages and the listing as it does then.
    mounted.opensWithoutAsking = (connection->capable & FUSE_CAP_NO_OPEN_SUPPORT) != 0;
    mounted.listsWithoutOpening = (connection->capable & FUSE_CAP_NO_OPENDIR_SUPPORT) != 0;
    // Reads in pieces of up to 1 MiB, the least spacing of the access points, rather than 128 KiB:
    // fewer round trips through the kernel for a file read through.
    connection->max_readahead = std::max<unsigned>(connection->max_readahead, 1u << 20);
    connection->max_write = 1u << 20;
    // Listings carry each child's type, which is all that a walk of the tree (ls -R, find) needs:
    // attributes with every listing make the kernel take in every entry of every folder listed,
    // which spares a request per child to a program that looks at each (ls -l, du, cp -r), and
    // slows a walk four times.
    connection->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    if (mounted.listAttributes) connection->want |= FUSE_CAP_READDIRPLUS & connection->capable;
}

void Lookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
    Guarded(request, [&] {
        const MountedPackage& mounted = Mounted(request);
        const auto folder = mounted.tree.At(parent);
        if (!folder) return ENOENT;
        if (folder->node.file != nullptr) return ENOTDIR;
        std::string path(folder->path);
        if (!path.empty()) path += '/';
        path += name;
        const auto node = mounted.tree.Lookup(path);
        if (!node) {
            // An absent name stays absent: the kernel keeps that too.
            fuse_entry_param none{};
            none.entry_timeout = ForGood;
            fuse_reply_entry(request, &none);
            return 0;
        }
        const fuse_entry_param entry = Entry(mounted, mounted.tree.InodeOf(path, *node), *node);
        fuse_reply_entry(request, &entry);
        return 0;
    });
}

void GetAttr(fuse_req_t request, fuse_ino_t inode, fuse_file_info*) {
    Guarded(request, [&] {
        const MountedPackage& mounted = Mounted(request);
        const auto at = mounted.tree.At(inode);
        if (!at) return ENOENT;
        struct stat st {};
        FillStat(mounted, inode, at->node, &st);
        fuse_reply_attr(request, &st, ForGood);
        return 0;
    });
}

void OpenDir(fuse_req_t request, fuse_ino_t inode, fuse_file_info* info) {
    Guarded(request, [&] {
        const MountedPackage& mounted = Mounted(request);
        const auto at = mounted.tree.At(inode);
        if (!at) return ENOENT;
        if (at->node.file != nullptr) return ENOTDIR;
        if (mounted.listsWithoutOpening) return ENOSYS;
        info->keep_cache = 1;
        info->cache_readdir = 1;  // the listing stays in the kernel's cache
        fuse_reply_open(request, info);
        return 0;
    });
}

// A listing is given in pieces, each from the offset that the entry before it named: 1 and 2 follow
// "." and "..", and a child's is 3 past the tree's place of the child after it.
constexpr off_t FirstChildOffset = 3;

void List(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, bool plus) {
    Guarded(request, [&] {
        const MountedPackage& mounted = Mounted(request);
        const auto at = mounted.tree.At(inode);
        if (!at) return ENOENT;
        if (at->node.file != nullptr) return ENOTDIR;
        const std::string_view folder = at->path;
        std::vector<char> buffer(size);
        std::size_t used = 0;
        std::string name;
        // Adds one entry; false where it does not fit, and the piece ends before it.
        const auto add = [&](const char* entryName, PackageTree::Inode child, PackageTree::Node node, off_t next) {
            const std::size_t room = size - used;
            std::size_t needed = 0;
            if (plus) {
                const fuse_entry_param entry = Entry(mounted, child, node);
                needed = fuse_add_direntry_plus(request, buffer.data() + used, room, entryName, &entry, next);
            } else {
                struct stat st {};
                st.st_ino = child;
                st.st_mode = node.file == nullptr ? S_IFDIR : S_IFREG;
                needed = fuse_add_direntry(request, buffer.data() + used, room, entryName, &st, next);
            }
            if (needed > room) return false;
            used += needed;
            return true;
        };
        bool room = true;
        if (offset < 1) room = add(".", inode, at->node, 1);
        if (room && offset < 2) room = add("..", inode, at->node, 2);  // the kernel answers ".." itself
        if (room) {
            const PackageTree::Position from = offset < FirstChildOffset
                                                   ? mounted.tree.FirstChild(folder)
                                                   : static_cast<PackageTree::Position>(offset - FirstChildOffset);
            std::string childPath;
            mounted.tree.ForEachChild(folder, from, [&](std::string_view childName, PackageTree::Node child,
                                                        PackageTree::Position next) {
                name.assign(childName);
                childPath.assign(folder);
                if (!childPath.empty()) childPath += '/';
                childPath += childName;
                return add(name.c_str(), mounted.tree.InodeOf(childPath, child), child,
                           static_cast<off_t>(next) + FirstChildOffset);
            });
        }
        fuse_reply_buf(request, buffer.data(), used);
        return 0;
    });
}

void ReadDir(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, fuse_file_info*) {
    List(request, inode, size, offset, false);
}

void ReadDirPlus(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, fuse_file_info*) {
    List(request, inode, size, offset, true);
}

void Open(fuse_req_t request, fuse_ino_t inode, fuse_file_info* info) {
    Guarded(request, [&] {
        if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & O_TRUNC) != 0) return EROFS;
        MountedPackage& mounted = Mounted(request);
        const auto at = mounted.tree.At(inode);
        if (!at) return ENOENT;
        if (at->node.file == nullptr) return EISDIR;
        if (mounted.opensWithoutAsking) return ENOSYS;
        info->keep_cache = 1;  // the pages read stay across opens
        fuse_reply_open(request, info);
        return 0;
    });
}

void Read(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, fuse_file_info*) {
    Guarded(request, [&] {
        if (offset < 0) return EINVAL;
        MountedPackage& mounted = Mounted(request);
        const auto at = mounted.tree.At(inode);
        if (!at) return ENOENT;
        if (at->node.file == nullptr) return EISDIR;
        std::unique_ptr<std::byte[]> buffer(new std::byte[std::max<std::size_t>(size, 1)]);
        std::size_t got = 0;
        try {
            got = mounted.files.Read(at->node.file->entry, static_cast<std::uint64_t>(offset),
                                     std::span(buffer.get(), size));
        } catch (const Error&) {
            return EIO;  // reported once per file by the pool
        }
        fuse_reply_buf(request, reinterpret_cast<const char*>(buffer.get()), got);
        return 0;
    });
}

void StatFs(fuse_req_t request, fuse_ino_t) {
    struct statvfs st {};
    st.f_bsize = 4096;
    st.f_frsize = 4096;
    st.f_namemax = 255;
    st.f_flag = ST_RDONLY;
    fuse_reply_statfs(request, &st);
}

void Access(fuse_req_t request, fuse_ino_t inode, int mode) {
    Guarded(request, [&] {
        if (!Mounted(request).tree.At(inode)) return ENOENT;
        if ((mode & W_OK) != 0) return EROFS;
        fuse_reply_err(request, 0);
        return 0;
    });
}

// Every call that would change the tree or a file.
void ReadOnlySetAttr(fuse_req_t request, fuse_ino_t, struct stat*, int, fuse_file_info*) { fuse_reply_err(request, EROFS); }
void ReadOnlyNode(fuse_req_t request, fuse_ino_t, const char*, mode_t, dev_t) { fuse_reply_err(request, EROFS); }
void ReadOnlyFolder(fuse_req_t request, fuse_ino_t, const char*, mode_t) { fuse_reply_err(request, EROFS); }
void ReadOnlyName(fuse_req_t request, fuse_ino_t, const char*) { fuse_reply_err(request, EROFS); }
void ReadOnlySymlink(fuse_req_t request, const char*, fuse_ino_t, const char*) { fuse_reply_err(request, EROFS); }
void ReadOnlyRename(fuse_req_t request, fuse_ino_t, const char*, fuse_ino_t, const char*, unsigned int) {
    fuse_reply_err(request, EROFS);
}
void ReadOnlyLink(fuse_req_t request, fuse_ino_t, fuse_ino_t, const char*) { fuse_reply_err(request, EROFS); }
void ReadOnlyWrite(fuse_req_t request, fuse_ino_t, const char*, size_t, off_t, fuse_file_info*) {
    fuse_reply_err(request, EROFS);
}
void ReadOnlyCreate(fuse_req_t request, fuse_ino_t, const char*, mode_t, fuse_file_info*) { fuse_reply_err(request, EROFS); }
void ReadOnlySetXattr(fuse_req_t request, fuse_ino_t, const char*, const char*, size_t, int) {
    fuse_reply_err(request, EROFS);
}
void ReadOnlyAllocate(fuse_req_t request, fuse_ino_t, int, off_t, off_t, fuse_file_info*) { fuse_reply_err(request, EROFS); }

fuse_lowlevel_ops MakeOperations() {
    fuse_lowlevel_ops ops{};
    ops.init = Init;
    ops.lookup = Lookup;
    ops.getattr = GetAttr;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.readdirplus = ReadDirPlus;
    ops.open = Open;
    ops.read = Read;
    ops.statfs = StatFs;
    ops.access = Access;
    ops.setattr = ReadOnlySetAttr;
    ops.mknod = ReadOnlyNode;
    ops.mkdir = ReadOnlyFolder;
    ops.unlink = ReadOnlyName;
    ops.rmdir = ReadOnlyName;
    ops.symlink = ReadOnlySymlink;
    ops.link = ReadOnlyLink;
    ops.rename = ReadOnlyRename;
    ops.write = ReadOnlyWrite;
    ops.create = ReadOnlyCreate;
    ops.setxattr = ReadOnlySetXattr;
    ops.removexattr = ReadOnlyName;
    ops.fallocate = ReadOnlyAllocate;
    return ops;
}

}  // namespace

const fuse_lowlevel_ops& PackageOperations() {
    static const fuse_lowlevel_ops operations = MakeOperations();
    return operations;
}

}  // namespace zuv::mount
