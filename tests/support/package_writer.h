// Builds .zuv packages for tests, with any field values, raw stored bytes and damage.
//
// Layout written: the 16-byte header, then each entry's stored bytes in order, then the directory.
// Every field that is left unset gets the value a correct package would hold.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuv::testing {

// The zlib stream (header, deflate data, Adler-32 trailer) of `content`.
std::string ZlibCompress(std::string_view content, int level = 9);
// The same, made with a preset dictionary, which readers must refuse.
std::string ZlibCompressWithDictionary(std::string_view content, std::string_view dictionary);

struct FixtureEntry {
    std::string name;                          // name bytes, without the terminator
    std::string stored;                        // bytes placed in the data area
    std::uint32_t contentSize = 0;             // default for Size
    std::uint16_t version = 1;
    char terminator = '\0';
    std::optional<std::uint16_t> nameLength;   // default: name.size() + 1
    std::optional<std::string> rawNameBytes;   // bytes after the fixed part; default: name + terminator
    std::optional<std::uint32_t> offset;       // default: where `stored` lands
    std::optional<std::uint32_t> size;         // default: contentSize
    std::optional<std::uint32_t> compressedSize;  // default: stored.size()
};

// An entry whose stored bytes are `content` compressed with zlib.
FixtureEntry StoredFile(std::string name, std::string_view content);
// An entry with Size 0 and no stored bytes.
FixtureEntry EmptyFile(std::string name);
// An empty entry whose NameLength is `length`, with that many zero bytes after its fixed part.
FixtureEntry WithNameLength(std::uint16_t length);

struct FixturePackage {
    std::string signature = ".zuv";
    std::uint16_t version = 1;
    std::optional<std::int32_t> entryCount;       // default: entries.size()
    std::optional<std::int32_t> directoryOffset;  // default: where the directory lands
    std::string reserved = std::string(2, '\xAB');
    std::vector<FixtureEntry> entries;
    std::string trailing;                         // bytes after the directory

    FixturePackage& Add(FixtureEntry entry) {
        entries.push_back(std::move(entry));
        return *this;
    }
    std::string Bytes() const;
    // Writes Bytes() to `path` and returns `path`.
    std::filesystem::path WriteTo(const std::filesystem::path& path) const;
};

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFileBytes(const std::filesystem::path& path);

// A package of these entries, in order, with every other field as a correct package holds it.
FixturePackage PackageOf(std::vector<FixtureEntry> entries);

// The package shipped as examples/sample.zuv: nested text, binary and empty files.
FixturePackage SamplePackage();

}  // namespace zuv::testing
