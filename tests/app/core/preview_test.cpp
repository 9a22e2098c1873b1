// What the preview pane shows of a stored file, and how much it reads for it; the pane's following of
// the current entry, hidden, shown and during an unpack.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "app/core/preview.h"
#include "app/core/preview_hex.h"
#include "app/core/preview_pane.h"
#include "app/core/preview_text.h"
#include "tests/app/core/fake_face.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"

using namespace zuv::app;

namespace {

namespace fs = std::filesystem;
using zuv::testing::FixtureEntry;
using zuv::testing::PackageOf;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;

// A stand-in for a toolkit: "FAKEIMG\0", width and height as 32-bit little-endian numbers, then a
// byte that decodes ("G") or not.
struct FakePicture : PreviewPicture {};
struct FakeDecoder : PreviewImageDecoder {
    int decoded = 0;
    std::string extension;
    std::optional<std::string> Format(std::span<const std::byte> head, const std::string& nameExtension) override {
        extension = nameExtension;
        if (head.size() >= 7 && std::memcmp(head.data(), "#define", 7) == 0) return "XBM";
        if (head.size() < 8 || std::memcmp(head.data(), "FAKEIMG", 8) != 0) return std::nullopt;
        return "FAKE";
    }
    std::optional<PixelSize> Size(std::span<const std::byte> data) override {
        if (data.size() < 17 || static_cast<char>(data[0]) == '#') return std::nullopt;
        std::uint32_t side[2];
        std::memcpy(side, data.data() + 8, 8);
        return PixelSize{side[0], side[1]};
    }
    PixelSize shown;
    std::shared_ptr<const PreviewPicture> Decode(std::span<const std::byte> data, PixelSize shownSize) override {
        if (static_cast<char>(data[16]) != 'G') return nullptr;
        ++decoded;
        shown = shownSize;
        return std::make_shared<FakePicture>();
    }
};

std::string FakeImage(std::uint32_t width, std::uint32_t height, char decodes = 'G') {
    std::string data("FAKEIMG\0", 8);
    data.append(reinterpret_cast<const char*>(&width), 4);
    data.append(reinterpret_cast<const char*>(&height), 4);
    return data + decodes;
}

// The entry's data in memory, as ReadEntryBytes would give it, with every limit asked for kept.
struct MemoryEntry {
    std::string content;
    std::vector<std::size_t> limits;
    zuv::EntryRow Row(std::string_view name = "f.bin") const {
        return {1, static_cast<std::uint16_t>(name.size() + 1), 16, static_cast<std::uint32_t>(content.size()), 1, name};
    }
    EntryReader Reader() {
        return [this](std::size_t limit) {
            limits.push_back(limit);
            zuv::EntryBytes read;
            const std::size_t n = std::min(limit, content.size());
            const auto* bytes = reinterpret_cast<const std::byte*>(content.data());
            read.bytes.assign(bytes, bytes + n);
            read.complete = content.size() <= limit;
            return read;
        };
    }
};

Preview Show(MemoryEntry& entry, PreviewImageDecoder* images = nullptr) {
    return PreviewOf(entry.Row(), entry.Reader(), images);
}

std::string Notes(const Preview& preview) {
    std::string all;
    for (const std::string& note : preview.notes) all += note + "|";
    return all;
}

TEST(Preview, ChoosesTheKindByTheData) {
    struct Case {
        const char* label;
        std::string content;
        PreviewKind kind;
        std::string body;  // for text
    };
    const Case cases[] = {
        {"UTF-8", "caf\xC3\xA9\tnoir\r\n", PreviewKind::Text, "caf\xC3\xA9\tnoir\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFmark", PreviewKind::Text, "mark"},
        {"UTF-16 LE", std::string("\xFF\xFEh\0\xE9\0", 6), PreviewKind::Text, "h\xC3\xA9"},
        {"UTF-16 BE, a pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), PreviewKind::Text, "\xF0\x9F\x98\x80"},
        {"Windows-1252", "caf\xE9 \x80", PreviewKind::Text, "caf\xC3\xA9 \xE2\x82\xAC"},
        {"zero bytes", std::string(40, '\0'), PreviewKind::Hex, ""},
        {"a control byte", "text\x01", PreviewKind::Hex, ""},
        {"an undefined 1252 byte", "text\x81", PreviewKind::Hex, ""},
        {"UTF-16 with a lone surrogate", std::string("\xFF\xFE\x00\xDC", 4), PreviewKind::Hex, ""},
        {"UTF-16 of odd length", std::string("\xFF\xFEh\0i", 5), PreviewKind::Hex, ""},
    };
    for (const Case& c : cases) {
        MemoryEntry entry{c.content, {}};
        const Preview preview = Show(entry);
        EXPECT_EQ(preview.kind, c.kind) << c.label;
        if (c.kind == PreviewKind::Text) {
            EXPECT_EQ(preview.body, c.body) << c.label;
        }
    }
}

TEST(Preview, FirstLineGivesNameSizesAndRatio) {
    const zuv::EntryRow entry{1, 11, 16, 2000, 500, "maps/\xE9.txt"};
    EXPECT_EQ(PreviewHeading(entry), "maps/\xC3\xA9.txt: 2000 bytes, 500 compressed (25%)");
    EXPECT_EQ(PreviewHeading(zuv::EntryRow{1, 2, 0, 0, 0, "e"}), "e: 0 bytes, 0 compressed");
}

TEST(Preview, HexDumpLinesHoldOffsetBytesAndText) {
    const std::string data("Hello, world\n\x00\x01\x02" "ABC", 19);
    const std::string dump = HexDump(std::as_bytes(std::span(data.data(), data.size())));
    EXPECT_EQ(dump,
              "00000000  48 65 6C 6C 6F 2C 20 77  6F 72 6C 64 0A 00 01 02  Hello, world....\n"
              "00000010  41 42 43                                          ABC             \n");
}

TEST(Preview, ReadsAtMostWhatItShows) {
    // Bytes: 64 KiB of a large file, once.
    MemoryEntry binary{std::string(3 << 20, '\0'), {}};
    Preview preview = Show(binary);
    EXPECT_EQ(preview.kind, PreviewKind::Hex);
    EXPECT_EQ(binary.limits, std::vector<std::size_t>{preview_limits::HexBytes});
    EXPECT_EQ(std::count(preview.body.begin(), preview.body.end(), '\n'), 4096);
    EXPECT_EQ(Notes(preview), "… and " + std::to_string((3 << 20) - 65536) + " more bytes|");

    // Text: the first 1 MiB, and how much more there is.
    MemoryEntry text{std::string(3 << 20, 'a'), {}};
    preview = Show(text);
    EXPECT_EQ(preview.kind, PreviewKind::Text);
    EXPECT_EQ(text.limits, (std::vector<std::size_t>{preview_limits::HexBytes, preview_limits::TextBytes}));
    EXPECT_EQ(preview.body.size(), preview_limits::TextBytes);
    EXPECT_EQ(Notes(preview), "… and " + std::to_string(2 << 20) + " more bytes|");

    // A character that the 1 MiB cut splits is left out, and counted as more.
    MemoryEntry split{std::string(preview_limits::TextBytes - 1, 'a') + "\xC3\xA9tail", {}};
    preview = Show(split);
    EXPECT_EQ(preview.kind, PreviewKind::Text);
    EXPECT_EQ(preview.body.size(), preview_limits::TextBytes - 1);
    EXPECT_EQ(Notes(preview), "… and 6 more bytes|");

    // Text at first, bytes further on: shown as bytes.
    MemoryEntry mixed{std::string(100000, 'a') + std::string(10, '\0'), {}};
    EXPECT_EQ(Show(mixed).kind, PreviewKind::Hex);
}

TEST(Preview, TextThatADecoderClaimsButCannotDecodeIsText) {
    MemoryEntry header{"#define WIDTH 10\n", {}};
    FakeDecoder decoder;
    const Preview preview = PreviewOf(header.Row("include/Size.H"), header.Reader(), &decoder);
    EXPECT_EQ(preview.kind, PreviewKind::Text);
    EXPECT_TRUE(preview.notes.empty());
    EXPECT_EQ(decoder.extension, "h");  // what a format without a signature is known by
}

TEST(Preview, PicturesAreCheckedBeforeTheyAreDecoded) {
    struct Case {
        const char* label;
        std::string content;
        PreviewKind kind;
        const char* text;  // the description, or the note that refuses it
    };
    const Case cases[] = {
        {"decodes", FakeImage(256, 128), PreviewKind::Image, "FAKE image, 256 × 128"},
        {"a side too large", FakeImage(16385, 2), PreviewKind::Hex,
         "The FAKE image is not shown: 16385 × 2 pixels, more than 16384 on a side."},
        {"the largest side", FakeImage(16384, 16384), PreviewKind::Image, "FAKE image, 16384 × 16384"},
        {"no size", FakeImage(0, 5), PreviewKind::Hex, "The FAKE image cannot be decoded."},
        {"does not decode", FakeImage(3, 3, 'x'), PreviewKind::Hex, "The FAKE image cannot be decoded."},
        {"larger than 64 MiB", FakeImage(8, 8) + std::string(64 << 20, 'p'), PreviewKind::Hex,
         "The FAKE image is not shown: it is larger than 64 MiB."},
    };
    for (const Case& c : cases) {
        MemoryEntry entry{c.content, {}};
        FakeDecoder decoder;
        const Preview preview = Show(entry, &decoder);
        EXPECT_EQ(preview.kind, c.kind) << c.label;
        if (c.kind == PreviewKind::Image) {
            EXPECT_EQ(preview.imageDescription, c.text) << c.label;
            EXPECT_TRUE(preview.picture) << c.label;
        } else {
            ASSERT_FALSE(preview.notes.empty()) << c.label;
            EXPECT_EQ(preview.notes.front(), c.text) << c.label;
            EXPECT_FALSE(preview.picture) << c.label;
        }
        // Only what was checked is decoded, and a refused picture larger than 64 MiB is never read whole.
        EXPECT_EQ(decoder.decoded, c.kind == PreviewKind::Image ? 1 : 0) << c.label;
        EXPECT_LE(*std::max_element(entry.limits.begin(), entry.limits.end()), preview_limits::ImageBytes);
        if (entry.content.size() > preview_limits::ImageBytes) {
            EXPECT_EQ(entry.limits.size(), 1u) << c.label;
        }
    }
}

// A package on disk, previewed as the pane reads it.
struct PackageFile {
    TestDir dir;
    fs::path path;
    std::shared_ptr<const zuv::EntryTable> table;
    explicit PackageFile(std::vector<FixtureEntry> entries) {
        path = PackageOf(std::move(entries)).WriteTo(dir / "p.zuv");
        table = std::make_shared<const zuv::EntryTable>(zuv::ReadPackageDirectory(path)->Entries);
    }
    Preview At(std::size_t entry) const { return PreviewOf(path, (*table)[entry], nullptr); }
};

TEST(Preview, FromAPackageTellsEmptyDamagedAndSkipped) {
    FixtureEntry damaged = StoredFile("bad.txt", "some text that is damaged");
    damaged.stored[0] = 0x79;
    FixtureEntry cut = StoredFile("cut.txt", "text");
    cut.compressedSize = 9000;
    const PackageFile package({StoredFile("ok.txt", "hello\n"), zuv::testing::EmptyFile("empty.txt"), damaged,
                               StoredFile("../up.txt", "still shown"), cut});

    EXPECT_EQ(package.At(0).kind, PreviewKind::Text);
    EXPECT_EQ(package.At(0).body, "hello\n");
    EXPECT_EQ(package.At(0).heading, "ok.txt: 6 bytes, " + std::to_string((*package.table)[0].CompressedSize) +
                                         " compressed (" +
                                         std::to_string(((*package.table)[0].CompressedSize * 100 + 3) / 6) + "%)");

    EXPECT_EQ(package.At(1).kind, PreviewKind::Empty);
    EXPECT_EQ(package.At(1).body, "Empty file");

    EXPECT_EQ(package.At(2).kind, PreviewKind::Hex);
    EXPECT_EQ(Notes(package.At(2)), "Unpacking this file fails: Error.|");

    const Preview skipped = package.At(3);
    EXPECT_EQ(skipped.skipNote, "Unpacking skips this file: the name leads outside the package folder.");
    EXPECT_EQ(skipped.kind, PreviewKind::Text);
    EXPECT_EQ(skipped.body, "still shown");

    EXPECT_EQ(Notes(package.At(4)), "Unpacking this file fails: Stream read error.|");
}

struct RecordingFace : PreviewFace {
    std::vector<std::string> calls;
    void SetPreviewVisible(bool visible) override { calls.push_back(visible ? "shown" : "hidden"); }
    void ShowPreview(const Preview& preview) override { calls.push_back("preview " + preview.heading); }
};

TEST(PreviewPane, FollowsTheCurrentEntryOnlyWhileShownAndIdle) {
    const PackageFile package({StoredFile("a.txt", "a"), StoredFile("b.txt", "bb"), StoredFile("c.txt", "ccc")});
    RecordingFace face;
    PreviewPane pane(face, nullptr);
    EXPECT_FALSE(pane.Visible());

    pane.Follow(package.path, package.table, 0);  // hidden: nothing read, nothing shown
    EXPECT_TRUE(face.calls.empty());
    pane.Toggle();
    pane.Follow(package.path, package.table, 0);  // the same entry: not read again
    pane.Follow(package.path, package.table, 1);
    EXPECT_EQ(face.calls, (std::vector<std::string>{"shown", "preview a.txt: 1 byte, 9 compressed (900%)",
                                                    "preview b.txt: 2 bytes, 10 compressed (500%)"}));

    // An unpack runs: the pane keeps what it showed, even when the package goes away meanwhile.
    face.calls.clear();
    pane.SetBusy(true);
    fs::rename(package.path, package.path.string() + ".away");
    pane.Follow(package.path, package.table, 2);
    pane.Toggle();
    pane.Toggle();
    EXPECT_EQ(face.calls, (std::vector<std::string>{"hidden", "shown"}));
    EXPECT_EQ(pane.Shown().heading, "b.txt: 2 bytes, 10 compressed (500%)");
    fs::rename(package.path.string() + ".away", package.path);
    pane.SetBusy(false);  // catches up
    EXPECT_EQ(pane.Shown().heading, "c.txt: 3 bytes, 11 compressed (367%)");
    EXPECT_EQ(pane.Shown().body, "ccc");

    // No entry, or a row past the table's end: an empty pane.
    pane.Follow(package.path, package.table, std::nullopt);
    EXPECT_EQ(pane.Shown().kind, PreviewKind::Nothing);
    pane.Follow(package.path, package.table, 7);
    EXPECT_EQ(pane.Shown().kind, PreviewKind::Nothing);
}

TEST(PreviewPane, InTheWindowShowsTheFirstRowAtOnceAndReadsNothingDuringAnUnpack) {
    TestDir dir;
    const fs::path package =
        PackageOf({StoredFile("a.txt", "a"), StoredFile("b.txt", "bb"), StoredFile("c.txt", "ccc")}).WriteTo(dir / "p.zuv");
    fs::create_directory(dir / "out");
    FakeFace window;
    RecordingFace face;
    PreviewPane pane(face, nullptr);
    window.core.AttachPreview(&pane);
    window.Choose(package);
    window.core.OpenClicked();

    window.core.PreviewToggled();  // F3 right after opening: the first row's file
    EXPECT_EQ(pane.Shown().body, "a");

    // During the unpack the user moves to another row and toggles twice: nothing is read or shown anew.
    std::size_t callsDuringRun = 0;
    window.onMessages = [&] {
        const std::size_t before = face.calls.size();
        window.core.CurrentRowChanged(1);
        window.core.PreviewToggled();
        window.core.PreviewToggled();
        EXPECT_EQ(pane.Shown().body, "a");
        callsDuringRun += face.calls.size() - before - 2;  // the two toggles themselves
    };
    window.Choose(dir / "out" / "just_select_the_directory");
    window.core.UnpackClicked();
    EXPECT_GT(window.messageRounds, 0);
    EXPECT_EQ(callsDuringRun, 0u);
    // Once it has ended, the pane catches up with the entry current now (the one moved to, or the last
    // one the unpack announced).
    EXPECT_TRUE(pane.Shown().body == "bb" || pane.Shown().body == "ccc") << pane.Shown().body;
}

}  // namespace

TEST(Preview, PicturesAreDecodedAtTheSizeShownWithinTheMemoryBound) {
    struct Case {
        PixelSize picture, room, shown;
    };
    const Case cases[] = {
        {{256, 128}, {1000, 1000}, {256, 128}},          // never scaled up
        {{1000, 500}, {100, 100}, {100, 50}},            // fits the room in its proportions
        {{500, 1000}, {100, 100}, {50, 100}},
        {{16384, 16384}, {}, {8192, 8192}},              // no room known: the memory bound alone
        {{16384, 4}, {}, {16384, 4}},
        {{16384, 16384}, {640, 480}, {480, 480}},
        {{16384, 1}, {100, 100}, {100, 1}},              // a side never goes below one pixel
    };
    for (const Case& c : cases) {
        const PixelSize shown = ShownPictureSize(c.picture, c.room);
        EXPECT_EQ(shown.width, c.shown.width) << c.picture.width << "x" << c.picture.height;
        EXPECT_EQ(shown.height, c.shown.height) << c.picture.width << "x" << c.picture.height;
        EXPECT_LE(shown.width * shown.height * 4, preview_limits::PictureMemory);
    }
    // The decoder is asked for that size; the description keeps the picture's own.
    MemoryEntry entry{FakeImage(16384, 16384), {}};
    FakeDecoder decoder;
    const Preview shownPicture = Show(entry, &decoder);
    EXPECT_EQ(shownPicture.imageDescription, "FAKE image, 16384 × 16384");
    EXPECT_EQ(decoder.shown.width, 8192);
}

TEST(PreviewText, PiecesEndAtLineEndsAndBoundEveryLine) {
    // One long line of two-byte characters, then short lines.
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "\xC3\xA9";
    for (int i = 0; i < 3000; ++i) text += "line\n";
    const std::vector<std::string> pieces = ShownTextPieces(text, 4096, 1024);
    ASSERT_GT(pieces.size(), 2u);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(IsValidUtf8(piece));
        EXPECT_LE(piece.size(), 4096u + 1024u + 1u);
        if (&piece != &pieces.back()) {
            EXPECT_EQ(piece.back(), '\n');
        }
        joined += piece;
    }
    std::size_t longest = 0, line = 0, breaks = 0;
    for (const char c : joined) {
        line = c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
    }
    EXPECT_LE(longest, 1024u);
    // The text itself is all there, with a line end put in wherever a line went on too long.
    std::string without;
    for (std::size_t i = 0, j = 0; i < joined.size(); ++i) {
        if (j < text.size() && joined[i] == text[j]) {
            without += joined[i];
            ++j;
        } else {
            EXPECT_EQ(joined[i], '\n');
            ++breaks;
        }
    }
    EXPECT_EQ(without, text);
    EXPECT_EQ(breaks, 5u);  // 6000 bytes in lines of at most 1024
    EXPECT_EQ(ShownTextPieces("short\n"), std::vector<std::string>{"short\n"});
}

// A face whose window thread is the test: the rests and the posted calls wait until the test runs them.
struct PostingFace : RecordingFace {
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<std::function<void()>> calls;
    std::function<void()> rested;
    bool TakesPostedCalls() const override { return true; }
    void WhenInputRests(std::function<void()> make) override { rested = std::move(make); }
    void PostToWindow(std::function<void()> call) override {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
        posted.notify_one();
    }
    void Rest() { std::exchange(rested, nullptr)(); }
    // Waits for the worker's result and runs it on this thread.
    void RunPosted() {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(10), [this] { return !calls.empty(); }));
        auto call = std::move(calls.front());
        calls.erase(calls.begin());
        lock.unlock();
        call();
    }
};

TEST(PreviewPane, WithPostedCallsMakesOnePreviewOnceTheInputRestsAndDropsStaleOnes) {
    const PackageFile package({StoredFile("a.txt", "a"), StoredFile("b.txt", "bb"), StoredFile("c.txt", "ccc")});
    PostingFace face;
    PreviewPane pane(face, nullptr);
    pane.Toggle();
    // Moves while the keys are held: nothing is read until the input rests, then only the last row.
    pane.Follow(package.path, package.table, 0);
    pane.Follow(package.path, package.table, 1);
    pane.Follow(package.path, package.table, 2);
    EXPECT_TRUE(pane.Pending());
    EXPECT_EQ(pane.Shown().kind, PreviewKind::Nothing);
    face.Rest();
    face.RunPosted();
    EXPECT_FALSE(pane.Pending());
    EXPECT_EQ(pane.Shown().body, "ccc");
    EXPECT_EQ(face.RecordingFace::calls,
              (std::vector<std::string>{"shown", "preview c.txt: 3 bytes, 11 compressed (367%)"}));

    // A result that comes after the next move is dropped; the move's own is drawn.
    pane.Follow(package.path, package.table, 0);
    face.Rest();
    pane.Follow(package.path, package.table, 1);
    face.RunPosted();
    EXPECT_EQ(pane.Shown().body, "ccc");
    EXPECT_TRUE(pane.Pending());
    face.Rest();
    face.RunPosted();
    EXPECT_EQ(pane.Shown().body, "bb");

    // Hidden before the input rests: nothing is read, and showing it again makes the preview.
    pane.Follow(package.path, package.table, 0);
    pane.Toggle();
    face.Rest();
    EXPECT_TRUE(face.calls.empty());
    pane.Toggle();
    face.Rest();
    face.RunPosted();
    EXPECT_EQ(pane.Shown().body, "a");
}
