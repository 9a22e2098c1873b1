// An extract that is interrupted: Ctrl-C and SIGTERM stop it at once and leave no temporary file; a
// SIGKILL leaves every output file absent, old or new, and the next run sweeps what it left.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

#include "tests/cli/run_zuv.h"
#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

namespace zuv::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The zlib stream of `size` bytes of `fill`, made piece by piece so that the content is never held whole.
std::string FilledStream(std::size_t size, char fill) {
    z_stream z{};
    deflateInit(&z, 1);
    const std::string piece(1 << 20, fill);
    std::string stream;
    char out[1 << 16];
    for (std::size_t left = size; left > 0 || z.avail_in > 0;) {
        std::size_t take = std::min(left, piece.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        z.avail_in = static_cast<uInt>(take);
        left -= take;
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            result = deflate(&z, flush);
            stream.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
        if (result == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    return stream;
}

FixtureEntry Filled(std::string name, std::size_t size, char fill) {
    FixtureEntry entry;
    entry.name = std::move(name);
    entry.stored = FilledStream(size, fill);
    entry.contentSize = static_cast<std::uint32_t>(size);
    return entry;
}

// Files f0.bin, f1.bin, ... of `size` bytes of 'a', 'b', ...
fs::path WriteFilledPackage(const fs::path& path, int files, std::size_t size) {
    FixturePackage fixture;
    for (int i = 0; i < files; ++i) fixture.Add(Filled("f" + std::to_string(i) + ".bin", size, static_cast<char>('a' + i)));
    return fixture.WriteTo(path);
}

std::vector<fs::path> Temporaries(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (item.path().filename().string().starts_with(".zuv-")) found.push_back(item.path());
    }
    return found;
}

// The files that the run has open for writing below `folder`, named or not (an output file has no name
// while it is written where the system has unnamed files), and their bytes, seen through /proc.
struct OpenOutput {
    int files = 0;
    std::uintmax_t bytes = 0;
};
OpenOutput OpenOutputOf(const ZuvProcess& zuv, const fs::path& folder) {
    OpenOutput open;
    std::error_code ignored;
    const std::string prefix = folder.string() + "/";
    const fs::path fds = "/proc/" + std::to_string(zuv.Pid()) + "/fd";
    for (fs::directory_iterator it(fds, ignored), end; it != end; it.increment(ignored)) {
        if (!fs::read_symlink(it->path(), ignored).string().starts_with(prefix)) continue;
        struct stat info {};
        if (::stat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        ++open.files;
        open.bytes += static_cast<std::uintmax_t>(info.st_size);
    }
    return open;
}

void WaitForOutput(const ZuvProcess& zuv, const fs::path& folder) {
    for (int i = 0; i < 5000; ++i) {
        if (OpenOutputOf(zuv, folder).bytes > 0) return;
        std::this_thread::sleep_for(1ms);
    }
    FAIL() << "no output file was written";
}

TEST(Interrupt, CtrlCTermAndHangUpStopAtOnceAndLeaveNoTemporaryFile) {
    TestDir dir;
    const fs::path package = FixturePackage{}.Add(Filled("big.bin", std::size_t{1} << 30, 'b')).WriteTo(dir / "big.zuv");
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const fs::path cwd = dir / ("cwd" + std::to_string(signal));
        fs::create_directories(cwd / "big");
        WriteFileBytes(cwd / "big/big.bin", "old");
        ZuvProcess zuv({"extract", "-q", package.string()}, cwd, dir / "output.txt");
        WaitForOutput(zuv, cwd / "big");
        zuv.Signal(signal);
        const ZuvRun run = zuv.Wait();
        EXPECT_EQ(run.status, 128 + signal) << run.out;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Temporaries(cwd).empty()) << signal;
        EXPECT_EQ(ReadFileBytes(cwd / "big/big.bin"), "old") << signal;
    }
}

// What a run has written so far below `folder`: finished files, and those it is writing.
std::uintmax_t BytesBelow(const ZuvProcess& zuv, const fs::path& folder) {
    std::uintmax_t bytes = OpenOutputOf(zuv, folder).bytes;
    std::error_code ignored;
    for (fs::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored)) {
        bytes += it->file_size(ignored) == static_cast<std::uintmax_t>(-1) ? 0 : it->file_size(ignored);
    }
    return bytes;
}

bool Exited(ZuvProcess& zuv) { return zuv.HasExited(); }

// Each output file after a kill: absent, complete in its old form, or complete in its new form.
void ExpectWholeFiles(const fs::path& folder, int files, std::size_t size, const char* when) {
    for (int i = 0; i < files; ++i) {
        const fs::path file = folder / ("f" + std::to_string(i) + ".bin");
        if (!fs::exists(file)) continue;
        const std::string bytes = ReadFileBytes(file);
        const bool old = bytes == "old " + std::to_string(i);
        const bool fresh = bytes.size() == size && bytes.find_first_not_of(static_cast<char>('a' + i)) == std::string::npos;
        EXPECT_TRUE(old || fresh) << when << ": " << file << " holds " << bytes.size() << " bytes";
    }
}

TEST(Interrupt, AKillLeavesWholeFilesAndTheNextRunSweepsItsTemporaryFiles) {
    constexpr int Files = 6;
    constexpr std::size_t Size = std::size_t{8} << 20;
    TestDir dir;
    const fs::path package = WriteFilledPackage(dir / "pkg.zuv", Files, Size);
    auto prepare = [&](const fs::path& cwd) {
        fs::remove_all(cwd);
        fs::create_directories(cwd / "pkg");
        for (int i = 0; i < Files; i += 2) WriteFileBytes(cwd / "pkg" / ("f" + std::to_string(i) + ".bin"), "old " + std::to_string(i));
    };

    // The kills are spread over the run by how much it has written, so that a busy machine still sees
    // them land part way through. A run that ends before its kill lands counts as no kill point.
    const std::uintmax_t total = static_cast<std::uintmax_t>(Files) * Size;
    constexpr int KillPoints = 24;
    int kills = 0;
    int temporariesLeft = 0;
    for (int attempt = 0; kills < KillPoints && attempt < 3 * KillPoints; ++attempt) {
        const std::string when = "kill at " + std::to_string(attempt % KillPoints + 1) + "/" + std::to_string(KillPoints + 1);
        const std::uintmax_t threshold = total * (attempt % KillPoints + 1) / (KillPoints + 1);
        prepare(dir / "cwd");
        {
            ZuvProcess zuv({"extract", "-q", "-j", "2", package.string()}, dir / "cwd", dir / "output.txt");
            while (BytesBelow(zuv, dir / "cwd/pkg") < threshold && !Exited(zuv)) std::this_thread::sleep_for(200us);
            zuv.Signal(SIGKILL);
            if (zuv.Wait().signal == SIGKILL) ++kills;
        }
        ExpectWholeFiles(dir / "cwd/pkg", Files, Size, when.c_str());
        const std::size_t left = Temporaries(dir / "cwd").size();
        // At most the ones in hand: with two threads, the entry whose file is put in place next and
        // the 64 prepared ahead of it.
        EXPECT_LE(left, 65u) << when;
        temporariesLeft += static_cast<int>(left);

        // The next run into the folder removes what the killed one left, and writes every file.
        ASSERT_EQ(RunZuv({"extract", "-q", package.string()}, In(dir / "cwd")).status, 0) << when;
        EXPECT_TRUE(Temporaries(dir / "cwd").empty()) << when;
        for (int i = 0; i < Files; ++i) EXPECT_EQ(fs::file_size(dir / "cwd/pkg" / ("f" + std::to_string(i) + ".bin")), Size);
    }
    EXPECT_EQ(kills, KillPoints);
    std::cout << kills << " kill points, " << temporariesLeft << " temporary files left and swept\n";
}

TEST(Interrupt, TwoExtractsIntoTheSameFolderAtOnceBothSucceed) {
    constexpr int Files = 4;
    constexpr std::size_t Size = std::size_t{16} << 20;
    TestDir dir;
    const fs::path package = WriteFilledPackage(dir / "pkg.zuv", Files, Size);
    fs::create_directory(dir / "cwd");
    for (int round = 0; round < 3; ++round) {
        ZuvProcess first({"extract", "-q", package.string()}, dir / "cwd", dir / "first.txt");
        ZuvProcess second({"extract", "-q", package.string()}, dir / "cwd", dir / "second.txt");
        const ZuvRun a = first.Wait();
        const ZuvRun b = second.Wait();
        EXPECT_EQ(a.status, 0) << a.out;
        EXPECT_EQ(b.status, 0) << b.out;
        EXPECT_TRUE(Temporaries(dir / "cwd").empty());
        for (int i = 0; i < Files; ++i) EXPECT_EQ(fs::file_size(dir / "cwd/pkg" / ("f" + std::to_string(i) + ".bin")), Size);
    }
}

}  // namespace
}  // namespace zuv::testing
