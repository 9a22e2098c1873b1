/*
 * Builds the bytes of .zuv packages from FixtureEntry and FixturePackage values, for tests and for
 * the shipped sample. Bytes lays out the 16-byte header, each entry's stored bytes and then the
 * directory. It gives each entry the offset of its stored bytes and fills every unset optional
 * field with the value a correct package holds. Deflate wraps zlib in a single Z_FINISH call and
 * backs both compressors.
 */
#include "tests/support/package_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "zuv/read/package_header.h"

namespace zuv::testing {

namespace {
void Append(std::string& out, const std::array<std::byte, RecordSize>& record) {
    out.append(reinterpret_cast<const char*>(record.data()), record.size());
}

// Compresses everything in one deflate call with Z_FINISH, so the output buffer must hold the
// whole stream at once; a result other than Z_STREAM_END throws.
std::string Deflate(std::string_view content, int level, std::string_view dictionary) {
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK) throw std::runtime_error("deflateInit");
    if (!dictionary.empty()) {
        // Set between deflateInit and the first deflate, the dictionary makes zlib mark its header
        // with the dictionary flag and the dictionary's Adler-32.
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
    }
    // deflateBound's worst case plus 64 spare bytes, so that the single call has room to end the
    // stream.
    std::string out(deflateBound(&z, static_cast<uLong>(content.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    // total_out is the compressed length, which cuts off the unused end of the buffer.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
}  // namespace

std::string ZlibCompress(std::string_view content, int level) { return Deflate(content, level, {}); }

std::string ZlibCompressWithDictionary(std::string_view content, std::string_view dictionary) {
    return Deflate(content, 9, dictionary);
}

FixtureEntry StoredFile(std::string name, std::string_view content) {
    FixtureEntry entry;
    entry.name = std::move(name);
    // stored holds the compressed bytes, while contentSize keeps the uncompressed length that Size
    // defaults to.
    entry.stored = ZlibCompress(content);
    entry.contentSize = static_cast<std::uint32_t>(content.size());
    return entry;
}

FixtureEntry EmptyFile(std::string name) {
    FixtureEntry entry;
    entry.name = std::move(name);
    return entry;
}

// The name stays empty; only the NameLength field and the raw bytes carry the length. Length 300
// gives 300 zero bytes after the fixed part.
FixtureEntry WithNameLength(std::uint16_t length) {
    FixtureEntry entry = EmptyFile("");
    entry.nameLength = length;
    entry.rawNameBytes = std::string(length, '\0');
    return entry;
}

FixturePackage PackageOf(std::vector<FixtureEntry> entries) {
    FixturePackage package;
    for (FixtureEntry& entry : entries) package.Add(std::move(entry));
    return package;
}

std::string FixturePackage::Bytes() const {
    std::string data;
    std::vector<std::uint32_t> offsets;
    for (const FixtureEntry& e : entries) {
        // Offsets count from the start of the file, past the 16-byte header: the first entry lands
        // at 16, and the second at 16 plus the first entry's stored size.
        offsets.push_back(static_cast<std::uint32_t>(16 + data.size()));
        data += e.stored;
    }
    std::string directory;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FixtureEntry& e = entries[i];
        // The default NameLength counts the terminator: "readme.txt" gives 11.
        Append(directory, EncodeEntryHeader({e.version, e.nameLength.value_or(static_cast<std::uint16_t>(e.name.size() + 1)),
                                             e.offset.value_or(offsets[i]), e.size.value_or(e.contentSize),
                                             e.compressedSize.value_or(static_cast<std::uint32_t>(e.stored.size()))}));
        // rawNameBytes replaces name and terminator whole, so the directory can hold bytes that
        // disagree with NameLength.
        directory += e.rawNameBytes.value_or(e.name + e.terminator);
    }
    PackageHeader header{};
    // header{} starts as zeros, so a signature shorter than 4 bytes leaves zeros after it; a
    // longer one is cut at 4. Reserved below is treated the same at 2.
    std::memcpy(header.Signature, signature.data(), std::min<std::size_t>(signature.size(), 4));
    header.Version = version;
    header.EntryCount = entryCount.value_or(static_cast<std::int32_t>(entries.size()));
    // The directory follows the data area directly.
    header.DirectoryOffset = directoryOffset.value_or(static_cast<std::int32_t>(16 + data.size()));
    std::memcpy(header.Reserved, reserved.data(), std::min<std::size_t>(reserved.size(), 2));
    std::string out;
    Append(out, EncodePackageHeader(header));
    // trailing goes after the directory, where a correct package ends.
    return out + data + directory + trailing;
}

std::filesystem::path FixturePackage::WriteTo(const std::filesystem::path& path) const {
    WriteFileBytes(path, Bytes());
    return path;
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    // trunc replaces whatever file was at the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The one check after the write also catches a file that could not be opened.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // Reads the whole file in binary mode, with no newline conversion.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

FixturePackage SamplePackage() {
    std::string binary;
    // A fixed 4096-byte pattern that is the same on every run: i = 1 gives 31, and i = 256 gives
    // (7936 + 1) & 0xFF = 1.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 31 + i / 256) & 0xFF);
    FixturePackage package;
    package.version = 1;
    package.Add(StoredFile("readme.txt", "This is a sample ZUV package.\nIt holds a few nested files.\n"))
        .Add(StoredFile("docs/guide/intro.txt", std::string(40, '=') + "\nIntroduction\n" + std::string(40, '=') + "\n"))
        .Add(StoredFile("images/pattern.bin", binary))
        .Add(EmptyFile("docs/empty.txt"));
    return package;
}

}  // namespace zuv::testing
