// The lean reference of the benchmarks: the least a program can do to list or unpack a .zuv package on
// one thread, for bench/compare.py to measure `zuv` against. It trusts the package, writes each file in
// place under its own name from the start (a kill leaves a half-written file, a failure a damaged one),
// and inflates with libdeflate, all of a stored file at once. It reads the package as zuv does, with
// pread: the directory in one read, each stored file's bytes in one read into a reused buffer (no
// mapping, whose page faults would make it slower than zuv on large files). Never part of the product.
//
//     lean_reference extract PACKAGE DEST    # DEST/<package name without .zuv>/...
//     lean_reference list [--json] PACKAGE   # the columns (or the fields) of `zuv list`
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// Prints what failed with the text of the current errno and ends the process with status 1;
// callers whose failure set no errno, as the inflate check in Extract, set it before calling.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "lean_reference: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Reads a little-endian number of up to 4 bytes, taking the highest address first and shifting it
// left; for example bytes {0x34, 0x12} with bytes = 2 give 0x1234.
std::uint32_t Le(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | at[i];
    return value;
}

// One directory record as ForEach decodes it: version, name length, offset, size and compressed
// size, in that order within the 16 fixed bytes. name points into the Package's record buffer, so
// it is only valid while that Package lives.
struct Entry {
    std::uint16_t version, nameLength;
    std::uint32_t offset, size, compressedSize;
    std::string_view name;
};

// pread may return fewer bytes than asked, so it loops until all are read. A return of 0 (end of
// file) or -1 both fail, so a short file stops the program instead of looping. pread leaves the
// file position alone, so reads at any offset need no seek.
void ReadAll(int fd, std::uint64_t offset, void* buffer, std::size_t size, const char* what) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (got <= 0) Fail(what);
        p += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
}

// The package's header and directory read into memory; records decoded where they lie there.
class Package {
public:
    // The 14-byte header holds the entry count at byte 6 and the directory offset at byte 10, both
    // 32-bit little-endian. The directory is taken to run from that offset to the end of the file
    // and is read whole in one pread.
    explicit Package(const char* path) : path_(path) {
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0) Fail(path);
        const auto size = static_cast<std::size_t>(info.st_size);
        unsigned char header[14];
        ReadAll(fd_, 0, header, sizeof header, path);
        count_ = static_cast<std::int32_t>(Le(header + 6, 4));
        directory_ = Le(header + 10, 4);
        records_.resize(size - directory_);
        ReadAll(fd_, directory_, records_.data(), records_.size(), path);
    }
    ~Package() { ::close(fd_); }

    // Records vary in length with their names, so a record's position is known only after all
    // those before it. The walk is therefore sequential, calling visit(index, entry) for each of
    // Count() records in directory order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        std::size_t at = 0;
        for (std::int32_t i = 0; i < count_; ++i) {
            const unsigned char* r = records_.data() + at;
            Entry e{static_cast<std::uint16_t>(Le(r, 2)), static_cast<std::uint16_t>(Le(r + 2, 2)), Le(r + 4, 4), Le(r + 8, 4),
                    Le(r + 12, 4), {}};
            // nameLength counts a terminating byte, which the view leaves out: nameLength 10 gives
            // a 9-character name, and 0 gives an empty name instead of wrapping round.
            e.name = {reinterpret_cast<const char*>(r + 16), e.nameLength > 0 ? e.nameLength - 1u : 0u};
            visit(i, e);
            // The next record starts after the 16 fixed bytes and the full nameLength, terminator
            // included.
            at += 16 + e.nameLength;
        }
    }

    void Read(std::uint32_t offset, void* buffer, std::size_t size) const { ReadAll(fd_, offset, buffer, size, path_); }
    std::int32_t Count() const { return count_; }
    std::uint32_t DirectoryOffset() const { return directory_; }

private:
    const char* path_;
    int fd_ = -1;
    std::vector<unsigned char> records_;
    std::int32_t count_ = 0;
    std::uint32_t directory_ = 0;
};

// write may take fewer bytes than offered, so it loops; a return of 0 or -1 fails, naming the
// output path.
void WriteAll(int fd, const void* data, std::size_t size, const std::string& path) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, p, size);
        if (put <= 0) Fail(path);
        p += put;
        size -= static_cast<std::size_t>(put);
    }
}

// Files go under DEST/<stem>, where the stem is the package file name with a trailing ".zuv"
// removed only if something is left: "dir/x.zuv" gives "x", ".zuv" stays ".zuv". The result of
// mkdir is ignored, so an existing folder is reused.
int Extract(const char* packagePath, const char* destination) {
    Package package(packagePath);
    std::string base = destination;
    std::string stem = packagePath;
    // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept.
    stem = stem.substr(stem.find_last_of('/') + 1);
    if (stem.size() > 4 && stem.ends_with(".zuv")) stem.resize(stem.size() - 4);
    base += "/" + stem;
    ::mkdir(base.c_str(), 0777);

    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    std::unordered_set<std::string> folders;
    // Reused, never zeroed or given back: fresh pages cost a fault each.
    std::unique_ptr<unsigned char[]> buffer, stored;
    std::size_t capacity = 0, storedCapacity = 0;
    std::string path;
    package.ForEach([&](std::int32_t, const Entry& e) {
        path = base;
        path += '/';
        path += e.name;
        // Only the name part is changed: backslashes in entry names become slashes, and the
        // destination given by the user is left as it is.
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(base.size()), path.end(), '\\', '/');
        // Every folder on the way, made once.
        for (std::size_t slash = path.find('/', base.size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            std::string folder = path.substr(0, slash);
            // The set spares repeated mkdir calls for folders shared by many entries. mkdir errors
            // are ignored; a folder that could not be made shows up when open fails. For base
            // "D/x" and name "a\\b\\c.dds", this makes "D/x/a" and "D/x/a/b".
            if (folders.insert(folder).second) ::mkdir(folder.c_str(), 0777);
        }
        // The file is created and truncated before any data is read, so an entry with size or
        // compressed size 0 ends up as an empty file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) Fail(path);
        if (e.size != 0 && e.compressedSize != 0) {
            // Both buffers only grow, to the largest entry seen so far, and
            // make_unique_for_overwrite leaves their bytes uninitialised.
            if (std::size_t{e.size} > capacity) {
                capacity = e.size;
                buffer = std::make_unique_for_overwrite<unsigned char[]>(capacity);
            }
            if (std::size_t{e.compressedSize} > storedCapacity) {
                storedCapacity = e.compressedSize;
                stored = std::make_unique_for_overwrite<unsigned char[]>(storedCapacity);
            }
            package.Read(e.offset, stored.get(), e.compressedSize);
            std::size_t got = 0;
            // Each stored file is decompressed as one zlib stream straight into the output buffer;
            // anything but success with exactly e.size bytes counts as damage.
            if (libdeflate_zlib_decompress(inflater, stored.get(), e.compressedSize, buffer.get(), e.size, &got) !=
                    LIBDEFLATE_SUCCESS ||
                got != e.size) {
                errno = EINVAL;
                Fail(path);
            }
            WriteAll(fd, buffer.get(), e.size, path);
        }
        if (::close(fd) != 0) Fail(path);
    });
    // Reached only when every entry succeeded, since Fail ends the process.
    libdeflate_free_decompressor(inflater);
    return 0;
}

// 24 characters hold any 64-bit value, whose largest has 20 digits.
void Append(std::string& out, std::uint64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Counts decimal digits: 0 and 9 give 1, 10 gives 2, 12345 gives 5.
std::size_t Width(std::uint64_t value) {
    std::size_t width = 1;
    while (value >= 10) value /= 10, ++width;
    return width;
}

// Pads on the left. width must be at least Width(value), or the subtraction wraps; List meets this
// by measuring every value before writing.
void AppendRight(std::string& out, std::uint64_t value, std::size_t width) {
    out.append(width - Width(value), ' ');
    Append(out, value);
}

// Output builds up in one string that is written to standard output once it reaches 1 MiB, and
// once more at the end. The 2 MiB reserve leaves room for the record that crosses the mark.
int List(const char* packagePath, bool json) {
    Package package(packagePath);
    std::string out;
    out.reserve(1 << 21);
    const auto flush = [&] {
        if (out.size() >= (1u << 20)) {
            WriteAll(1, out.data(), out.size(), "standard output");
            out.clear();
        }
    };
    if (json) {
        out += "{\n  \"package\": \"";
        out += packagePath;
        out += "\",\n  \"entry_count\": ";
        Append(out, static_cast<std::uint64_t>(package.Count()));
        out += ",\n  \"directory_offset\": ";
        Append(out, package.DirectoryOffset());
        out += ",\n  \"entries\": [\n";
        package.ForEach([&](std::int32_t i, const Entry& e) {
            if (i > 0) out += ",\n";
            out += "    {\n      \"index\": ";
            Append(out, static_cast<std::uint64_t>(i));
            out += ",\n      \"name\": \"";
            out += e.name;
            out += "\",\n      \"version\": ";
            Append(out, e.version);
            out += ",\n      \"name_length\": ";
            Append(out, e.nameLength);
            out += ",\n      \"offset\": ";
            Append(out, e.offset);
            out += ",\n      \"compressed_size\": ";
            Append(out, e.compressedSize);
            out += ",\n      \"size\": ";
            Append(out, e.size);
            out += "\n    }";
            flush();
        });
        out += "\n  ]\n}\n";
    } else {
        // Starting minimums for the six columns. The first pass widens each to the largest value
        // so that the second pass writes aligned rows. w[0] includes one for the '.': with 100,000
        // entries it is Width(100000) + 1 = 7, and numbers are right-aligned in 6.
        std::size_t w[6] = {1, 8, 7, 6, 10, 4};
        package.ForEach([&](std::int32_t i, const Entry& e) {
            w[0] = std::max(w[0], Width(static_cast<std::uint64_t>(i) + 1) + 1);
            w[1] = std::max(w[1], e.name.size());
            w[2] = std::max(w[2], Width(e.version));
            w[3] = std::max(w[3], Width(e.offset));
            w[4] = std::max(w[4], Width(e.compressedSize));
            w[5] = std::max(w[5], Width(e.size));
        });
        package.ForEach([&](std::int32_t i, const Entry& e) {
            AppendRight(out, static_cast<std::uint64_t>(i) + 1, w[0] - 1);
            out += ".  ";
            out += e.name;
            // The name is padded to the widest name, plus two spaces before the next column.
            out.append(w[1] - e.name.size() + 2, ' ');
            AppendRight(out, e.version, w[2]);
            out += "  ";
            AppendRight(out, e.offset, w[3]);
            out += "  ";
            AppendRight(out, e.compressedSize, w[4]);
            out += "  ";
            AppendRight(out, e.size, w[5]);
            out += '\n';
            flush();
        });
    }
    WriteAll(1, out.data(), out.size(), "standard output");
    return 0;
}

}  // namespace

// Commands are matched on their exact argument counts, and "--json" only right after "list";
// anything else prints the usage and exits with 2.
int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "extract" && argc == 4) return Extract(argv[2], argv[3]);
    if (command == "list" && argc == 3) return List(argv[2], false);
    if (command == "list" && argc == 4 && std::string_view(argv[2]) == "--json") return List(argv[3], true);
    std::fprintf(stderr, "usage: lean_reference extract PACKAGE DEST | list [--json] PACKAGE\n");
    return 2;
}
