// Any bytes as a stored file's data: the preview's choice of kind, and its text and hex renderers.
//
// The first byte says how the data is offered: whether the directory claims a larger Size than the
// bytes (a cut read), and whether a stand-in decoder claims the data as a picture and what header it
// reads. Whatever comes, the preview must hand a face valid UTF-8, lines of the dump's fixed form, and
// read no more than what it shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/core/preview.h"
#include "app/core/preview_hex.h"
#include "app/core/preview_text.h"
#include "tests/fuzz/fuzz_support.h"
#include "zuv/common/errors.h"

using namespace zuv::app;

namespace {

using zuv::fuzz::Violation;

struct FuzzPicture : PreviewPicture {};

// Claims data that starts with "IMG"; its header is the next 8 bytes, two 32-bit sides.
struct FuzzDecoder : PreviewImageDecoder {
    bool decodes = false;
    std::optional<std::string> Format(std::span<const std::byte> head, const std::string&) override {
        if (head.size() < 3 || std::memcmp(head.data(), "IMG", 3) != 0) return std::nullopt;
        return "IMG";
    }
    std::optional<PixelSize> Size(std::span<const std::byte> data) override {
        if (data.size() < 11) return std::nullopt;
        std::uint32_t sides[2];
        std::memcpy(sides, data.data() + 3, 8);
        return PixelSize{sides[0], sides[1]};
    }
    std::shared_ptr<const PreviewPicture> Decode(std::span<const std::byte>, PixelSize) override {
        if (!decodes) return nullptr;
        return std::make_shared<FuzzPicture>();
    }
};

void CheckDump(const std::string& dump, std::size_t bytes) {
    if (dump.size() != (bytes + 15) / 16 * (HexDumpLineLength + 1)) Violation("a dump of the wrong length");
    for (std::size_t at = HexDumpLineLength; at < dump.size(); at += HexDumpLineLength + 1) {
        if (dump[at] != '\n') Violation("a dump line of the wrong length");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data + 1), size - 1);

    // The renderers on their own, on the bytes whole and as the first bytes of a longer file.
    for (const bool cut : {false, true}) {
        if (const std::optional<TextEncoding> encoding = TextEncodingOf(bytes, cut)) {
            const DecodedText text = DecodeText(bytes, *encoding, cut);
            if (!IsValidUtf8(text.utf8)) Violation("decoded text that is no UTF-8");
            if (text.bytesUsed > bytes.size() || (!cut && text.bytesUsed != bytes.size())) {
                Violation("decoded text that used " + std::to_string(text.bytesUsed) + " of " +
                          std::to_string(bytes.size()) + " bytes");
            }
        }
    }
    CheckDump(HexDump(bytes), bytes.size());

    // The whole choice, over a reader that records what it is asked for.
    const std::uint32_t claimed = (mode & 1) ? static_cast<std::uint32_t>(bytes.size()) + (std::uint32_t{mode} << 16)
                                             : static_cast<std::uint32_t>(bytes.size());
    const zuv::EntryRow entry{1, 6, 16, claimed, 1, "f.txt"};
    std::size_t mostRead = 0;
    const EntryReader read = [&](std::size_t limit) {
        mostRead = std::max(mostRead, limit);
        zuv::EntryBytes result;
        const std::size_t n = std::min(limit, bytes.size());
        result.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        // As ReadEntryBytes: all Size bytes when they fit the limit, else the first `limit`; a file
        // whose data ends before its Size fails as an unpack would, once the read gets there.
        if (claimed <= limit) {
            result.complete = n == bytes.size();
            if (!result.complete) result.failure = zuv::StreamReadError();
        } else if (n < limit) {
            result.failure = zuv::StreamReadError();
        }
        return result;
    };
    FuzzDecoder decoder;
    decoder.decodes = (mode & 2) != 0;
    const Preview preview = PreviewOf(entry, read, (mode & 4) ? &decoder : nullptr);

    for (const std::string& text : {preview.heading, preview.body, preview.imageDescription}) {
        if (!IsValidUtf8(text)) Violation("a preview text that is no UTF-8");
    }
    if (mostRead > preview_limits::ImageBytes) Violation("the preview read past its largest limit");
    switch (preview.kind) {
        case PreviewKind::Text:
            if (mostRead > preview_limits::TextBytes && !(mode & 4)) Violation("text read past 1 MiB");
            break;
        case PreviewKind::Hex:
            CheckDump(preview.body, std::min(bytes.size(), preview_limits::HexBytes));
            if (!(mode & 4) && mostRead > preview_limits::TextBytes) Violation("bytes read past 1 MiB");
            break;
        case PreviewKind::Image:
            if (!(mode & 4) || !decoder.decodes || !preview.picture) Violation("a picture without its decoder");
            break;
        case PreviewKind::Empty:
            if (claimed != 0) Violation("an entry with data shown as empty");
            break;
        case PreviewKind::Nothing:
            Violation("no preview for an entry");
    }
    return 0;
}
