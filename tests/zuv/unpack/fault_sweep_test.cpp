// Every file call of an unpack made to fail in turn. Whichever call fails, no output file is left
// half written, no file that stood there is damaged, no temporary file is left, and the run ends with
// the system's message for that call, naming the file it was making.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/file_faults.h"
#include "tests/support/test_dir.h"
#include "tests/support/system_errors.h"
#include "tests/support/package_writer.h"
#include "tests/support/unpack_audit.h"
#include "zuv/read/directory_walk.h"
#include "zuv/read/inflate_stream_internal.h"
#include "zuv/unpack/unpack.h"

namespace zuv {
namespace {

using zuv::testing::ShownPath;

namespace fs = std::filesystem;
using testing::EmptyFile;
using testing::FileCall;
using testing::FixturePackage;
using testing::Ground;
using testing::StoredFile;
using testing::Tried;
using testing::WriteFileBytes;

constexpr FileCall AllCalls[] = {FileCall::OpenPackage, FileCall::ReadPackage,  FileCall::InspectPath,
                                 FileCall::MakeFolder,  FileCall::CreateOutput, FileCall::WriteOutput,
                                 FileCall::CloseOutput, FileCall::RenameOutput};

const char* CallName(FileCall call) {
    switch (call) {
        case FileCall::OpenPackage:
            return "open package";
        case FileCall::ReadPackage:
            return "read package";
        case FileCall::InspectPath:
            return "inspect path";
        case FileCall::MakeFolder:
            return "make folder";
        case FileCall::CreateOutput:
            return "create output";
        case FileCall::WriteOutput:
            return "write output";
        case FileCall::CloseOutput:
            return "close output";
        case FileCall::RenameOutput:
            return "rename output";
    }
    return "?";
}

// The error each kind of call fails with: two sets, each of errors the call can meet.
using Errors = std::map<FileCall, int>;
const Errors Refusals = {{FileCall::OpenPackage, testing::os_error::AccessDenied},  {FileCall::ReadPackage, testing::os_error::DeviceError},
                         {FileCall::InspectPath, testing::os_error::AccessDenied},  {FileCall::MakeFolder, testing::os_error::AccessDenied},
                         {FileCall::CreateOutput, testing::os_error::AccessDenied}, {FileCall::WriteOutput, testing::os_error::DeviceError},
                         {FileCall::CloseOutput, testing::os_error::DiskFull},  {FileCall::RenameOutput, testing::os_error::OtherDevice}};
const Errors Exhaustion = {{FileCall::OpenPackage, testing::os_error::TooManyOpenFiles},  {FileCall::ReadPackage, testing::os_error::DeviceError},
                           {FileCall::InspectPath, testing::os_error::DeviceError},     {FileCall::MakeFolder, testing::os_error::DiskFull},
                           {FileCall::CreateOutput, testing::os_error::DiskFull}, {FileCall::WriteOutput, testing::os_error::DiskFull},
                           {FileCall::CloseOutput, testing::os_error::DeviceError},     {FileCall::RenameOutput, testing::os_error::AccessDenied}};

struct Entry {
    std::string name;
    std::string content;
    std::optional<std::string> old;  // what stands at its path before the run, when something does
};

std::string LongContent() {
    // Random letters give a stored stream of more than one input piece (64 KiB); the repeated block
    // after them makes the content span two output pieces (256 KiB) too.
    std::mt19937 random(5);
    std::string text(128 * 1024, '\0');
    for (char& c : text) c = static_cast<char>('a' + random() % 16);
    const std::string block = text.substr(0, 4096);
    while (text.size() < 330 * 1024) text += block;
    return text;
}

std::vector<Entry> Entries() {
    return {{"a.txt", "the new a", "the old a"},
            {"empty.dat", "", "an old file the empty entry empties"},
            {"dir/sub/b.bin", LongContent(), "the old b"},
            {"dir/new/c.txt", "the new c", std::nullopt},
            {"dir/new/deeper/e", "", std::nullopt},
            {"z.txt", "the new z", "the old z"}};
}

// What a sweep injects: the call kinds to fail, at which of their calls, and what was failed.
class Faults {
public:
    Faults(const Errors& errors, std::function<bool(FileCall call, int countOfKind, int count)> fails)
        : errors_(errors), fails_(std::move(fails)) {}

    int operator()(FileCall call, const fs::path& path) {
        std::lock_guard lock(mutex_);
        ++count_;
        const int ofKind = ++countOfKind_[call];
        if (!fails_(call, ofKind, count_)) return 0;
        failed_.push_back({call, path});
        return errors_.at(call);
    }

    struct Failed {
        FileCall call;
        fs::path path;
    };
    int count() const { return count_; }
    const std::vector<Failed>& failed() const { return failed_; }

private:
    std::mutex mutex_;
    const Errors& errors_;
    std::function<bool(FileCall, int, int)> fails_;
    int count_ = 0;
    std::map<FileCall, int> countOfKind_;
    std::vector<Failed> failed_;
};

class FaultSweep : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        FixturePackage package;
        for (const Entry& entry : entries_) {
            package.Add(entry.content.empty() ? EmptyFile(entry.name)
                                              : StoredFile(entry.name, entry.content));
            contents_.push_back(entry.content);
        }
        package.WriteTo(ground_.package);
        table_ = ReadPackageDirectory(ground_.package)->Entries;  // walked before any fault is injected
        // The long entry reads more than one input piece and writes more than one output piece.
        ASSERT_GT(table_[2].CompressedSize, InflateInputPiece);
        ASSERT_GT(table_[2].Size, 256u * 1024);
    }

    bool WithOldFiles() const { return std::get<0>(GetParam()); }
    // Whether the run goes on after a failing entry (continueAfterFailure).
    bool GoesOn() const { return std::get<1>(GetParam()); }

    // The destination holds the old files, and one file no entry names, when the test asks for them.
    void Plant(const Ground& ground) const {
        fs::create_directories(ground.packageFolder / "dir/sub");
        WriteFileBytes(ground.packageFolder / "keep.txt", "no entry names this file");
        for (const Entry& entry : entries_) {
            if (entry.old) WriteFileBytes(ground.packageFolder / entry.name, *entry.old);
        }
    }

    // One run with `faults` in place; checks what every run must leave, and returns how it ended.
    Tried Run(Faults& faults, const std::string& what) {
        SCOPED_TRACE(what);
        std::function<void(const Ground&)> plant;
        if (WithOldFiles()) plant = [this](const Ground& ground) { Plant(ground); };
        std::optional<Tried> tried;
        {
            testing::InjectedFaults injected(
                [&](FileCall call, const fs::path& path) { return faults(call, path); });
            UnpackOptions options;
            options.continueAfterFailure = GoesOn();
            tried = testing::Try(ground_, table_, contents_, options, plant);
        }
        // The audit finds any output file that is not exactly its old or its new content, anything
        // made outside the package folder, and any temporary file left behind.
        EXPECT_TRUE(tried->problems.empty()) << testing::Lines(tried->problems);
        const std::vector<Faults::Failed>& failed = faults.failed();
        if (tried->end.failure) {
            if (failed.empty()) {
                ADD_FAILURE() << "a failure without a fault: " << *tried->end.failure;
                return std::move(*tried);
            }
            EXPECT_EQ(*tried->end.failure, Expected(failed.back().call, tried->log.FirstUntouched()))
                << "after a failing " << CallName(failed.back().call);
            if (GoesOn()) {
                EXPECT_EQ(failed.back().call, FileCall::OpenPackage)
                    << "only a package that cannot be opened "
                       "ends a run that goes on after failures";
            }
            return std::move(*tried);
        }
        int entriesFailed = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const testing::EntryLog::Outcome& outcome = tried->log.outcomes[i];
            EXPECT_NE(outcome.fate, testing::EntryLog::Fate::Untouched) << entries_[i].name;
            if (outcome.fate != testing::EntryLog::Fate::Failed) continue;
            ++entriesFailed;
            if (!failed.empty()) {
                EXPECT_EQ(outcome.failure, Expected(failed.back().call, i)) << entries_[i].name;
            }
        }
        if (!GoesOn()) {
            EXPECT_EQ(entriesFailed, 0);
        }
        if (entriesFailed == 0) {
            // A folder the system could not look at or make at first is tried again by the first entry.
            for (const Faults::Failed& fault : failed) {
                EXPECT_TRUE((fault.call == FileCall::InspectPath || fault.call == FileCall::MakeFolder) &&
                            fault.path == ground_.packageFolder)
                    << "the run completed although its " << CallName(fault.call) << " failed at "
                    << fault.path;
            }
        }
        return std::move(*tried);
    }

    // The message the run must end with when `call` failed while entry `at` was handled.
    std::string Expected(FileCall call, std::size_t at) const {
        const int error = errors_->at(call);
        if (call == FileCall::OpenPackage) {
            return "Cannot open file \"" + ShownPath(ground_.package) + "\". " + SystemErrorText(error);
        }
        const std::string file =
            at < entries_.size() ? ShownPath(ground_.packageFolder / entries_[at].name) : "?";
        switch (call) {
            case FileCall::ReadPackage:
                return "Stream read error";
            case FileCall::WriteOutput:
            case FileCall::CloseOutput:
                return "Stream write error";
            // The folder is not there, so the output file cannot be made in it.
            case FileCall::MakeFolder:
                return "Cannot create file \"" + file + "\". " + SystemErrorText(testing::os_error::PathNotFound);
            default:
                return "Cannot create file \"" + file + "\". " + SystemErrorText(error);
        }
    }

    testing::SweepDir root_;
    Ground ground_{root_.path()};
    const std::vector<Entry> entries_ = Entries();
    std::vector<std::string> contents_;
    std::vector<PackageEntry> table_;
    const Errors* errors_ = &Refusals;
};

TEST_P(FaultSweep, FailingTheNthFileCallLeavesEveryFileWholeOrAsItWas) {
    int swept = 0;
    std::set<FileCall> kindsFailed;
    for (const Errors* errors : {&Refusals, &Exhaustion}) {
        errors_ = errors;
        for (int n = 1;; ++n) {
            Faults faults(*errors, [n](FileCall, int, int count) { return count == n; });
            Tried tried = Run(faults, "failing file call " + std::to_string(n));
            if (faults.count() < n) {
                EXPECT_FALSE(tried.end.failure.has_value()) << *tried.end.failure;
                break;
            }
            ++swept;
            kindsFailed.insert(faults.failed().front().call);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "first failing fault point: call " << n << " ("
                              << CallName(faults.failed().front().call) << ")";
                return;
            }
        }
    }
    std::cout << "[ faults   ] " << swept << " fault points swept"
              << (WithOldFiles() ? " over old files" : " into a fresh folder")
              << (GoesOn() ? ", going on after failures" : "") << std::endl;
    RecordProperty("fault_points", swept);
    EXPECT_EQ(kindsFailed.size(), std::size(AllCalls));  // the package makes the run call every kind
}

TEST_P(FaultSweep, EachKindOfCallFailingFirstOrAlways) {
    for (FileCall kind : AllCalls) {
        for (bool always : {false, true}) {
            Faults faults(Refusals, [kind, always](FileCall call, int ofKind, int) {
                return call == kind && (always || ofKind == 1);
            });
            Tried tried =
                Run(faults, std::string(CallName(kind)) + (always ? " always fails" : " fails once"));
            EXPECT_FALSE(faults.failed().empty()) << CallName(kind) << " was never called";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Destinations, FaultSweep, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param) ? "OverOldFiles"
                                                                              : "IntoAFreshFolder") +
                                    (std::get<1>(param_info.param) ? "GoingOnAfterFailures" : "");
                         });

}  // namespace
}  // namespace zuv
