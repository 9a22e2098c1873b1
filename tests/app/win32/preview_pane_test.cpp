// The Win32 face's preview pane under wine: WIC over a corpus of good and damaged pictures (each refused
// or shown, none crashing), and the pane drawing text, bytes and pictures as the core decides.
#include <gtest/gtest.h>

#include "app/win32/preview_pane.h"
#include "app/win32/text_conversion.h"
#include "tests/app/win32/window_driver.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"
#include "zuv/read/directory_walk.h"

using namespace zuv::app;

namespace {

namespace fs = std::filesystem;
using zuv::testing::FixtureEntry;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;

const fs::path Images = ZUV_TEST_IMAGES;

struct Corpus {
    zuv::testing::TestDir dir;
    fs::path path;
    std::shared_ptr<const zuv::EntryTable> table;
    explicit Corpus(const std::vector<FixtureEntry>& entries) {
        zuv::testing::FixturePackage package;
        for (const FixtureEntry& entry : entries) package.Add(entry);
        path = package.WriteTo(dir / "images.zuv");
        table = std::make_shared<const zuv::EntryTable>(zuv::ReadPackageDirectory(path)->Entries);
    }
};

FixtureEntry ImageFile(const std::string& name) { return StoredFile(name, ReadFileBytes(Images / name)); }

std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

TEST(WicPreview, ShowsOrRefusesEachPictureOfTheCorpus) {
    struct Case {
        const char* file;
        bool shown;
        const char* text;  // the description, or the note that refuses the picture (nullptr: any refusal)
    };
    const Case cases[] = {
        {"good.png", true, "PNG image, 256 × 128"},
        {"good.jpg", true, "JPEG image, 64 × 32"},
        {"good.gif", true, "GIF image, 64 × 32"},
        {"good.bmp", true, "BMP image, 64 × 32"},
        {"good.ico", true, "ICO image, 64 × 32"},
        {"good.tiff", true, "TIFF image, 64 × 32"},
        // Some systems' PNG and GIF decoders refuse such headers when they open the data (wine's do): then
        // no decoder claims them and they show as bytes; others give the size, which the core refuses.
        {"huge.png", false, nullptr},
        {"huge.bmp", false, "The BMP image is not shown: 30000 × 30000 pixels, more than 16384 on a side."},
        {"wide.gif", false, nullptr},
        {"zero-width.png", false, nullptr},
        {"garbage.png", false, nullptr},
        {"cut.png", false, nullptr},
        {"wrong-size.png", false, nullptr},
    };
    WicImageDecoder decoder;
    for (const Case& c : cases) {
        const Corpus corpus({ImageFile(c.file)});
        const Preview preview = PreviewOf(corpus.path, (*corpus.table)[0], &decoder);
        if (c.shown) {
            EXPECT_EQ(preview.kind, PreviewKind::Image) << c.file;
            EXPECT_EQ(preview.imageDescription, c.text) << c.file;
        } else {
            EXPECT_EQ(preview.kind, PreviewKind::Hex) << c.file;
            if (c.text) {
                ASSERT_FALSE(preview.notes.empty()) << c.file;
                EXPECT_EQ(preview.notes.front(), c.text) << c.file;
            } else if (!preview.notes.empty()) {
                EXPECT_TRUE(preview.notes.front().starts_with("The ")) << c.file << ": " << preview.notes.front();
            }
        }
    }
}

// What a cut JPEG, a WebP and a TGA give depends on the system's codecs: whatever it is, no crash, and a
// picture only with its size.
TEST(WicPreview, PicturesTheSystemMayLackShowOrFallBackToBytes) {
    WicImageDecoder decoder;
    for (const char* file : {"cut.jpg", "good.webp", "good.tga"}) {
        const Corpus corpus({ImageFile(file)});
        const Preview preview = PreviewOf(corpus.path, (*corpus.table)[0], &decoder);
        if (preview.kind == PreviewKind::Image) {
            EXPECT_TRUE(preview.imageDescription.ends_with(" image, 64 × 32")) << file << ": " << preview.imageDescription;
        } else {
            EXPECT_EQ(preview.kind, PreviewKind::Hex) << file;
        }
        std::printf("%s: %s\n", file,
                    preview.kind == PreviewKind::Image ? preview.imageDescription.c_str() : "shown as bytes");
    }
}

// A JPEG larger than the first bytes the preview reads to name a format: good.jpg with two comment
// segments of 60,000 bytes after its start, so that its frame header lies past 64 KiB.
std::string PaddedJpeg() {
    const std::string good = ReadFileBytes(Images / "good.jpg");
    std::string comment = "\xFF\xFE";
    comment += static_cast<char>(60002 >> 8);
    comment += static_cast<char>(60002 & 0xFF);
    comment += std::string(60000, 'c');
    return good.substr(0, 2) + comment + comment + good.substr(2);
}

TEST(WicPreview, APictureLargerThanItsFirstBytesIsDecodedWholeAndAFailureSaysWhy) {
    WicImageDecoder decoder;
    {
        const Corpus corpus({StoredFile("large.jpg", PaddedJpeg())});
        ASSERT_GT((*corpus.table)[0].Size, 64u * 1024);
        const Preview preview = PreviewOf(corpus.path, (*corpus.table)[0], &decoder);
        EXPECT_EQ(preview.kind, PreviewKind::Image);
        EXPECT_EQ(preview.imageDescription, "JPEG image, 64 × 32");
    }
    {
        // A JPEG cut short is claimed by its start, and WIC's reason follows the refusal.
        const Corpus corpus({ImageFile("cut.jpg")});
        const Preview preview = PreviewOf(corpus.path, (*corpus.table)[0], &decoder);
        EXPECT_EQ(preview.kind, PreviewKind::Hex);
        ASSERT_FALSE(preview.notes.empty());
        const std::string prefix = "The JPEG image cannot be decoded: ";
        EXPECT_TRUE(preview.notes.front().starts_with(prefix)) << preview.notes.front();
        EXPECT_GT(preview.notes.front().size(), prefix.size() + 2) << preview.notes.front();
        std::printf("cut.jpg: %s\n", preview.notes.front().c_str());
    }
}

struct Parent {
    HWND handle;
    Parent() {
        handle = ::CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 800, 600,
                                   nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::ShowWindow(handle, SW_SHOWNA);
    }
    ~Parent() { ::DestroyWindow(handle); }
};

TEST(PreviewPaneWindow, HiddenUntilToggledAndShowsEachKind) {
    FixtureEntry damaged = StoredFile("broken.dat", "damaged data");
    damaged.stored[0] = 0x79;
    const Corpus corpus({ImageFile("good.png"), StoredFile("notes.txt", "first line\nsecond line\n"),
                         StoredFile("bytes.bin", std::string("\x00\x01\x02zz", 5)), damaged,
                         zuv::testing::EmptyFile("empty.txt")});
    Parent parent;
    PreviewPaneWindow pane;
    ASSERT_TRUE(pane.Create(parent.handle, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), DpiScale()));
    EXPECT_EQ(Text(pane.Handle()), L"Preview");
    EXPECT_FALSE(::IsWindowVisible(pane.Handle()));
    const RECT area{0, 0, 800, 500};
    RECT grid = pane.Layout(area);
    EXPECT_EQ(grid.right, 800);  // hidden: the grid keeps all of it

    PreviewPane& core = pane.Core();
    core.Follow(corpus.path, corpus.table, 1);
    EXPECT_FALSE(::IsWindowVisible(pane.Handle()));
    core.Toggle();
    EXPECT_TRUE(::IsWindowVisible(pane.Handle()));
    // Each preview is made once the input rests, off the window's thread.
    win32_test::SettlePreview(core);
    grid = pane.Layout(area);
    EXPECT_LT(grid.right, 800);
    RECT placed{};
    ::GetWindowRect(pane.Handle(), &placed);
    EXPECT_EQ(placed.right - placed.left, 800 - grid.right);

    EXPECT_EQ(Text(pane.text), L"first line\r\nsecond line\r\n");
    EXPECT_TRUE(::GetWindowLongW(pane.text, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(Text(pane.heading).starts_with(L"notes.txt: 23 bytes, "));

    core.Follow(corpus.path, corpus.table, 2);
    win32_test::SettlePreview(core);
    EXPECT_TRUE(Text(pane.text).starts_with(L"00000000  00 01 02 7A 7A"));
    core.Follow(corpus.path, corpus.table, 3);
    win32_test::SettlePreview(core);
    EXPECT_EQ(Text(pane.notes), L"Unpacking this file fails: Error.");
    EXPECT_TRUE(::IsWindowVisible(pane.notes));
    core.Follow(corpus.path, corpus.table, 4);
    win32_test::SettlePreview(core);
    EXPECT_EQ(Text(pane.text), L"Empty file");
    EXPECT_FALSE(::IsWindowVisible(pane.notes));

    core.Follow(corpus.path, corpus.table, 0);
    win32_test::SettlePreview(core);
    EXPECT_TRUE(::IsWindowVisible(pane.picture));
    EXPECT_FALSE(::IsWindowVisible(pane.text));
    EXPECT_EQ(Text(pane.picture), Utf8ToWide("PNG image, 256 × 128"));
    EXPECT_EQ(Text(pane.notes), Utf8ToWide("PNG image, 256 × 128"));
    ::UpdateWindow(pane.picture);

    core.Toggle();
    EXPECT_FALSE(::IsWindowVisible(pane.Handle()));
    EXPECT_EQ(pane.Layout(area).right, 800);
}

}  // namespace
