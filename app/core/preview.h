// What the preview pane shows of one stored file, decided without a toolkit: a first line with the
// name, the size, the compressed size and the ratio; then, by the data's kind, its text, its picture, or
// its bytes in hex with the failure that unpacking the file would give. Previewing writes nothing and
// reads at most what it shows: 64 KiB for bytes, 1 MiB for text, 64 MiB for a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zuv/read/entry_bytes_internal.h"
#include "zuv/read/entry_table.h"

namespace zuv::app {

namespace preview_limits {
inline constexpr std::size_t HexBytes = std::size_t{64} * 1024;
inline constexpr std::size_t TextBytes = std::size_t{1024} * 1024;
inline constexpr std::size_t ImageBytes = std::size_t{64} * 1024 * 1024;
// A picture is refused above this many pixels on a side, before it is decoded.
inline constexpr std::int64_t ImageSide = 16384;
// A preview never holds more than this: a picture is kept at the size it is shown, and never at more
// pixels than fit here at 4 bytes each (8192 × 8192 for a square one).
inline constexpr std::int64_t PictureMemory = std::int64_t{256} * 1024 * 1024;
}  // namespace preview_limits

// A decoded picture, held by the face that decoded it (a QImage, a bitmap).
class PreviewPicture {
public:
    virtual ~PreviewPicture() = default;
};

struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// What a face's toolkit knows of pictures. The core decides how much is read and what is refused; the
// toolkit only names formats, reads headers and decodes (with its own allocation limit set as well).
class PreviewImageDecoder {
public:
    virtual ~PreviewImageDecoder() = default;
    // The name of the format ("PNG", "JPEG") whose decoder claims data that starts with `head` (at most
    // HexBytes of it); nullopt when none does. Formats without a signature (TGA) are claimed only when
    // `extension`, the stored name's extension in lower case without its ".", names them.
    virtual std::optional<std::string> Format(std::span<const std::byte> head, const std::string& extension) = 0;
    // The pixel size that the picture's header gives, read without decoding its pixels; nullopt when
    // the header cannot be read.
    virtual std::optional<PixelSize> Size(std::span<const std::byte> data) = 0;
    // The decoded picture at `shown` pixels (ShownPictureSize: the picture's size or less, in its
    // proportions), or null when the data does not decode. What it returns holds at most
    // PictureMemory; a toolkit that cannot decode a format at a smaller size decodes it whole first,
    // on the preview's worker, within its own allocation limit.
    virtual std::shared_ptr<const PreviewPicture> Decode(std::span<const std::byte> data, PixelSize shown) = 0;
    // Why the last Size or Decode on this thread gave nothing, in the toolkit's own words (WIC's text
    // for its HRESULT); empty when the toolkit gives no reason.
    virtual std::string FailureReason() const { return {}; }
};

enum class PreviewKind {
    Nothing,  // no entry is current
    Empty,    // an entry without data: "Empty file"
    Text,     // `body` is the text
    Image,    // `picture`, described by `imageDescription`
    Hex,      // `body` is the hex dump
};

struct Preview {
    PreviewKind kind = PreviewKind::Nothing;
    // "maps/a.txt: 1234 bytes, 567 compressed (46%)"
    std::string heading;
    // "Unpacking skips this file: the name leads outside the package folder." or empty.
    std::string skipNote;
    // UTF-8, for a fixed-width, read-only, selectable text control: the text, the dump, or "Empty file".
    std::string body;
    // "PNG image, 256 × 128"
    std::string imageDescription;
    std::shared_ptr<const PreviewPicture> picture;
    // The lines below the body, in order: how much more there is, why a picture is not shown, and the
    // failure that unpacking the file gives ("Unpacking this file fails: Error.").
    std::vector<std::string> notes;
};

// Reads the first `limit` bytes of the entry (zuv::ReadEntryBytes over the package, or a stand-in).
using EntryReader = std::function<zuv::EntryBytes(std::size_t limit)>;

// The preview of `entry`, whose data `read` gives; `images` is the face's decoder, or null for none. A
// picture is decoded to fit `room` (none: PictureMemory alone bounds it).
Preview PreviewOf(const zuv::EntryRow& entry, const EntryReader& read, PreviewImageDecoder* images,
                  PixelSize room = {});

// The same, reading the entry from `package` as unpacking reads it.
Preview PreviewOf(const std::filesystem::path& package, const zuv::EntryRow& entry, PreviewImageDecoder* images,
                  PixelSize room = {});

// The size at which a picture of `picture` pixels is decoded to be shown in `room`: scaled down to fit
// it (never up), in the picture's proportions, and within PictureMemory. An empty room bounds nothing.
PixelSize ShownPictureSize(PixelSize picture, PixelSize room);

// "maps/a.txt: 1234 bytes, 567 compressed (46%)"
std::string PreviewHeading(const zuv::EntryRow& entry);

}  // namespace zuv::app
