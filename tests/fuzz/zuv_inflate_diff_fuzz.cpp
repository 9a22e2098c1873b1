// The fast decoder held against zlib: for any stored bytes and any Size, InflateEntry must give the same
// outcome (the same bytes, or the same failure; the same news of damage) with the fast decoder as with
// zlib alone. Before a failure, the two may hand out different amounts, which go nowhere (the entry's
// output is discarded), but never different bytes.
//
// Input: one byte of mode, four of Size (little-endian), then the stored bytes. With the mode's top bit
// set, zero bytes follow the stream up to 4 KiB, where the fast decoder starts to carry entries. In mode 0 they are the
// stream as it is. In the other modes they are raw deflate data, which the fast decoder's own library
// inflates first: when it accepts them, they get the zlib header and the Adler-32 trailer of what it
// made, so that a stream the fast decoder would take although zlib refuses it carries a matching
// trailer, the one case a plain stream could never reach by chance. Mode 2 also sets Size to what was
// made, so that the trailer is compared.
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "zuv/read/entry_data_internal.h"
#include "zuv/common/errors.h"
#include "zuv/io/input_file_internal.h"

namespace {

constexpr std::uint32_t MaxSize = 4u << 20;  // keeps a run well below libFuzzer's timeout

struct Result {
    std::optional<std::string> failure;  // what() of the zuv::Error, if any
    std::string bytes;
    std::optional<zuv::ToleratedDamage> damage;
};

bool SameOutcome(const Result& a, const Result& b) {
    if (a.failure != b.failure || a.damage != b.damage) return false;
    if (!a.failure) return a.bytes == b.bytes;
    const std::size_t common = std::min(a.bytes.size(), b.bytes.size());
    return a.bytes.compare(0, common, b.bytes, 0, common) == 0;
}

Result Inflate(const zuv::InputFile& package, const zuv::PackageEntry& entry, bool inspect,
               zuv::InflateDecoders decoders) {
    Result result;
    try {
        result.damage = zuv::InflateEntry(
                            package, entry,
                            [&](std::span<const std::byte> bytes) {
                                result.bytes.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                                return true;
                            },
                            inspect, decoders)
                            .damage;
    } catch (const zuv::Error& failure) {
        result.failure = failure.what();
    }
    return result;
}

// The raw deflate data as the fast decoder's library inflates it, within MaxSize; nullopt when it refuses.
std::optional<std::pair<std::string, std::size_t>> IsalRawInflate(const std::uint8_t* data, std::size_t size) {
    static inflate_state state;
    static std::vector<std::uint8_t> out(MaxSize);
    isal_inflate_init(&state);
    state.next_in = const_cast<std::uint8_t*>(data);
    state.avail_in = static_cast<std::uint32_t>(size);
    state.next_out = out.data();
    state.avail_out = static_cast<std::uint32_t>(out.size());
    const int status = isal_inflate(&state);
    if (status != ISAL_DECOMP_OK || state.block_state != ISAL_BLOCK_FINISH) return std::nullopt;
    return std::make_pair(std::string(reinterpret_cast<const char*>(out.data()), state.total_out),
                          size - state.avail_in);
}

std::string Describe(const Result& result) {
    std::string text = result.failure ? "failed: " + *result.failure : std::to_string(result.bytes.size()) + " bytes";
    if (result.damage) text += ", damage " + std::to_string(static_cast<int>(*result.damage));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::uint8_t mode = data[0] % 3;
    std::uint32_t entrySize;
    std::memcpy(&entrySize, data + 1, 4);
    entrySize %= MaxSize + 1;
    data += 5;
    size -= 5;

    std::string stored;
    if (mode == 0) {
        stored.assign(reinterpret_cast<const char*>(data), size);
    } else {
        const auto raw = IsalRawInflate(data, size);
        if (!raw) return 0;
        const uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw->first.data()),
                                    static_cast<uInt>(raw->first.size()));
        stored = std::string("\x78\x9C", 2) + std::string(reinterpret_cast<const char*>(data), raw->second);
        for (int shift = 24; shift >= 0; shift -= 8) stored += static_cast<char>((adler >> shift) & 0xFF);
        if (mode == 2) entrySize = static_cast<std::uint32_t>(raw->first.size());
    }
    if (entrySize == 0) return 0;  // an entry without data is never inflated
    if ((data[-5] & 0x80) != 0 && stored.size() < 4096) stored.resize(4096, '\0');

    static const std::filesystem::path path = zuv::fuzz::ScratchFolder() / "stream.bin";
    zuv::fuzz::WriteBytes(path, reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    const zuv::InputFile package = zuv::InputFile::OpenForStream(path);
    zuv::PackageEntry entry;
    entry.Offset = 0;
    entry.CompressedSize = static_cast<std::uint32_t>(stored.size());
    entry.Size = entrySize;

    for (const bool inspect : {false, true}) {
        const Result zlib = Inflate(package, entry, inspect, zuv::InflateDecoders::ZlibOnly);
        const Result fastest = Inflate(package, entry, inspect, zuv::InflateDecoders::Fastest);
        if (!SameOutcome(zlib, fastest)) {
            zuv::fuzz::Violation("the fast decoder differs from zlib: zlib " + Describe(zlib) + ", fast " +
                                 Describe(fastest) + (inspect ? " (checking)" : ""));
        }
    }
    return 0;
}
