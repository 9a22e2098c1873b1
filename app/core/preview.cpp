#include "app/core/preview.h"

#include <algorithm>
#include <cmath>

#include "app/core/failure_text.h"
#include "app/core/preview_hex.h"
#include "app/core/preview_text.h"
#include "zuv/common/entry_notices.h"
#include "zuv/io/ansi_text.h"
#include "zuv/unpack/output_paths.h"

namespace zuv::app {

namespace {

using namespace preview_limits;

std::span<const std::byte> FirstBytes(const zuv::EntryBytes& read, std::size_t count) {
    return std::span<const std::byte>(read.bytes).first(std::min(count, read.bytes.size()));
}

std::string MoreBytes(std::uint64_t more) {
    return "… and " + std::to_string(more) + (more == 1 ? " more byte" : " more bytes");
}

// The bytes in hex, with what follows them and the failure that unpacking the entry gives.
void ShowBytes(Preview& preview, const zuv::EntryRow& entry, const zuv::EntryBytes& read) {
    const std::span<const std::byte> shown = FirstBytes(read, HexBytes);
    preview.kind = PreviewKind::Hex;
    preview.body = HexDump(shown);
    if (!read.failure && entry.Size > shown.size()) preview.notes.push_back(MoreBytes(entry.Size - shown.size()));
    if (read.failure) preview.notes.push_back("Unpacking this file fails: " + FailureText(read.failure->what()));
}

// The stored name's extension, lower case, without its ".": "" for "a/b" or "a.d/b".
std::string Extension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find_first_of("/\\", dot) != std::string_view::npos) return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

std::string SideText(std::int64_t side) { return std::to_string(side); }

enum class PictureOutcome {
    Shown,
    Refused,      // too large to be read or decoded: `refusal` says why
    Undecodable,  // claimed by a decoder that cannot read it: `refusal` says so
    ReadFailed,   // the whole file could not be read: `first` holds the failure
};

// A picture in a format the face decodes: the whole file is read (up to ImageBytes), its header is
// checked against the side limit, and only then is it decoded.
PictureOutcome ShowPicture(Preview& preview, const zuv::EntryRow& entry, const EntryReader& read, const std::string& format,
                 PreviewImageDecoder& images, PixelSize room, zuv::EntryBytes& first, std::string& refusal) {
    if (entry.Size > ImageBytes) {
        refusal = "The " + format + " image is not shown: it is larger than 64 MiB.";
        return PictureOutcome::Refused;
    }
    if (!first.complete) {
        zuv::EntryBytes whole = read(ImageBytes);
        const bool failed = whole.failure.has_value();
        first = std::move(whole);  // a failure is the one to tell
        if (failed) return PictureOutcome::ReadFailed;
    }
    // "The PNG image cannot be decoded." with the toolkit's reason, where it gives one.
    const auto undecodable = [&] {
        const std::string reason = images.FailureReason();
        refusal = "The " + format + " image cannot be decoded" + (reason.empty() ? "." : ": " + FailureText(reason));
        return PictureOutcome::Undecodable;
    };
    const std::optional<PixelSize> size = images.Size(first.bytes);
    if (!size || size->width <= 0 || size->height <= 0) return undecodable();
    const std::string pixels = SideText(size->width) + " × " + SideText(size->height);
    if (size->width > ImageSide || size->height > ImageSide) {
        refusal = "The " + format + " image is not shown: " + pixels + " pixels, more than " +
                  std::to_string(ImageSide) + " on a side.";
        return PictureOutcome::Refused;
    }
    std::shared_ptr<const PreviewPicture> picture = images.Decode(first.bytes, ShownPictureSize(*size, room));
    if (!picture) return undecodable();
    preview.kind = PreviewKind::Image;
    preview.picture = std::move(picture);
    preview.imageDescription = format + " image, " + pixels;
    return PictureOutcome::Shown;
}

// Text: the first TextBytes, and how much more there is. False when the data is no text.
bool ShowText(Preview& preview, const zuv::EntryRow& entry, const EntryReader& read, zuv::EntryBytes& first) {
    const bool cut = !first.complete;
    if (!TextEncodingOf(first.bytes, cut)) return false;
    if (cut && first.bytes.size() < TextBytes) {
        zuv::EntryBytes more = read(TextBytes);
        if (more.failure) {
            first = std::move(more);
            return false;
        }
        first = std::move(more);
    }
    const bool textCut = !first.complete;
    const std::optional<TextEncoding> encoding = TextEncodingOf(first.bytes, textCut);
    if (!encoding) return false;
    const DecodedText text = DecodeText(first.bytes, *encoding, textCut);
    preview.kind = PreviewKind::Text;
    preview.body = text.utf8;
    if (entry.Size > text.bytesUsed) preview.notes.push_back(MoreBytes(entry.Size - text.bytesUsed));
    return true;
}

}  // namespace

std::string PreviewHeading(const zuv::EntryRow& entry) {
    std::string heading = zuv::AnsiToUtf8(entry.Name) + ": " + std::to_string(entry.Size) +
                          (entry.Size == 1 ? " byte, " : " bytes, ") + std::to_string(entry.CompressedSize) +
                          " compressed";
    if (entry.Size > 0) {
        const std::uint64_t percent = (std::uint64_t{entry.CompressedSize} * 100 + entry.Size / 2) / entry.Size;
        heading += " (" + std::to_string(percent) + "%)";
    }
    return heading;
}

PixelSize ShownPictureSize(PixelSize picture, PixelSize room) {
    if (picture.width <= 0 || picture.height <= 0) return picture;
    // The scale is kept as a fraction, so that the sides come out exact.
    double scale = 1.0;
    if (room.width > 0 && room.height > 0) {
        scale = std::min({1.0, static_cast<double>(room.width) / static_cast<double>(picture.width),
                          static_cast<double>(room.height) / static_cast<double>(picture.height)});
    }
    const double pixels = static_cast<double>(picture.width) * static_cast<double>(picture.height) * scale * scale;
    const double most = static_cast<double>(PictureMemory / 4);
    if (pixels > most) scale *= std::sqrt(most / pixels);
    const auto side = [scale](std::int64_t length) {
        return std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(length) * scale));
    };
    return {side(picture.width), side(picture.height)};
}

Preview PreviewOf(const zuv::EntryRow& entry, const EntryReader& read, PreviewImageDecoder* images, PixelSize room) {
    Preview preview;
    preview.heading = PreviewHeading(entry);
    if (const std::optional<zuv::SkipReason> skipped = zuv::NameSkipReason(entry.Name)) {
        preview.skipNote = "Unpacking skips this file: " + zuv::SkipReasonText(*skipped) + ".";
    }
    if (!entry.HasData()) {
        preview.kind = PreviewKind::Empty;
        preview.body = "Empty file";
        return preview;
    }

    zuv::EntryBytes first = read(HexBytes);
    if (first.failure) {
        ShowBytes(preview, entry, first);
        return preview;
    }
    std::string refusal;
    if (images) {
        if (const std::optional<std::string> format = images->Format(first.bytes, Extension(entry.Name))) {
            const PictureOutcome outcome = ShowPicture(preview, entry, read, *format, *images, room, first, refusal);
            if (outcome == PictureOutcome::Shown) return preview;
            // Data that a decoder claims by its first bytes and cannot decode may still be text (a C
            // header read as an XBM picture); a picture refused for its size shows as bytes, with why.
            if (outcome == PictureOutcome::Undecodable && ShowText(preview, entry, read, first)) return preview;
            ShowBytes(preview, entry, first);
            if (!refusal.empty()) preview.notes.insert(preview.notes.begin(), refusal);
            return preview;
        }
    }
    if (ShowText(preview, entry, read, first)) return preview;
    ShowBytes(preview, entry, first);
    return preview;
}

Preview PreviewOf(const std::filesystem::path& package, const zuv::EntryRow& entry, PreviewImageDecoder* images,
                  PixelSize room) {
    const zuv::PackageEntry stored = entry.ToEntry();
    return PreviewOf(
        entry, [&](std::size_t limit) { return zuv::ReadEntryBytes(package, stored, limit); }, images, room);
}

}  // namespace zuv::app
