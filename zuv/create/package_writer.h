// Writing a package in one pass with bounded memory: the header, each stored file's zlib stream as it
// is added, then the directory after the data; the header's count and directory position are written
// last, over the placeholder that stood there.
//
// Each stored file is one zlib stream made of independently deflated pieces (deflate_pieces_internal.h): the
// same content at the same level gives the same bytes, whether compressed here or on other threads.
//
// The package appears whole or not at all (output_file_internal.h): it is written to a temporary file beside
// its path and put there by Finish. A writer destroyed before Finish leaves nothing, and a package
// that stood at the path stays as it was.
//
// What the format cannot hold is refused with a PackageWriteError before anything of the entry is
// written: a name that an extractor would skip as unsafe or that is longer than 65,534 bytes, a stored
// file of 4 GiB or more, data or a directory that would start at 2 GiB or beyond, more than 2^31 - 1
// entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zuv/create/text_arena.h"

namespace zuv {

class OutputFile;

class PackageWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pulls the next bytes of a file into `buffer`; 0 when it has no more.
using ContentReader = std::function<std::size_t(std::span<std::byte> buffer)>;

// What one record can hold: NameLength counts the terminator and is 16 bits; Size is 32 bits.
inline constexpr std::size_t MaxStoredNameBytes = 65534;
inline constexpr std::uint64_t MaxStoredFileSize = 0xFFFFFFFFu;

// What the format can hold. The defaults are the format's own; tests give smaller ones to reach the
// refusals without gigabytes of data.
struct PackageLimits {
    // Positions are signed 32-bit values: nothing may start at 2 GiB or beyond.
    std::uint64_t firstUnreachablePosition = std::uint64_t{1} << 31;
    std::uint64_t maxEntries = 2147483647;
};

// One stored file compressed ahead of its turn (CompressContent), held whole in memory.
struct CompressedContent {
    std::vector<std::byte> stream;  // one zlib stream
    std::uint64_t size = 0;         // bytes it inflates to
};

// Compresses all of `read` into one zlib stream at `level` (0 to 9). Throws PackageWriteError for a file
// of 4 GiB or more, and what `read` throws.
CompressedContent CompressContent(const ContentReader& read, int level);

class PackageWriter {
public:
    // Creates the temporary file beside `path`. Throws "Cannot create file "<path>". <reason>".
    explicit PackageWriter(std::filesystem::path path, std::uint16_t packageVersion = 1, PackageLimits limits = {});
    ~PackageWriter();
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // Adds a stored file named `name` (its stored bytes: Windows-1252, "/" between folders), its content
    // pulled from `read` and compressed at `level` as it is written: the writer holds one buffer of it.
    void Add(std::string_view name, const ContentReader& read, int level = 6, std::uint16_t entryVersion = 1);
    // Adds a stored file compressed by CompressContent.
    void Add(std::string_view name, const CompressedContent& content, std::uint16_t entryVersion = 1);

    // Adds a stored file whose zlib stream is handed over in pieces, in order, by whoever compresses it:
    // BeginEntry, then WriteStream for each piece of the stream, then EndEntry with the size it
    // inflates to. BeginEntry refuses what the format cannot hold before anything is written.
    void BeginEntry(std::string_view name, std::uint16_t entryVersion = 1);
    // As BeginEntry, for a name that stays as it is until Finish has returned: the writer keeps a view
    // of it instead of a copy, so that a caller holding every name already holds them once.
    void BeginEntryWithKeptName(std::string_view name, std::uint16_t entryVersion = 1);
    void WriteStream(std::span<const std::byte> streamBytes);
    void EndEntry(std::uint64_t size);

    // Writes the directory and the header's values and puts the package at its path. Throws "Stream write
    // error" when the disk takes fewer bytes, "Cannot create file" when the package cannot be put there.
    void Finish();

    std::int32_t EntryCount() const { return static_cast<std::int32_t>(records_.size()); }

private:
    // The directory to come, held compact: the fixed fields in a deque, which grows without copying,
    // and the names in an arena.
    struct Record {
        const char* name;
        std::uint16_t nameLength;
        std::uint16_t version;
        std::uint32_t offset;
        std::uint32_t size;
        std::uint32_t compressedSize;
    };

    // Checks the name and the entry count before anything of the entry is written.
    void Admit(std::string_view name) const;
    void StartRecord(std::string_view name, std::uint16_t entryVersion);
    void WriteBytes(std::span<const std::byte> bytes);

    std::filesystem::path path_;
    std::uint16_t packageVersion_;
    PackageLimits limits_;
    std::unique_ptr<OutputFile> file_;
    std::uint64_t entryOffset_ = 0;  // where the stored file being added starts
    std::uint64_t position_ = 0;  // bytes written so far
    std::deque<Record> records_;
    TextArena<char> names_;
};

}  // namespace zuv
