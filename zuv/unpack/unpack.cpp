#include "zuv/unpack/unpack.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "zuv/read/directory_walk.h"
#include "zuv/read/entry_data_internal.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/io/output_file_internal.h"
#include "zuv/unpack/output_paths.h"
#include "zuv/read/stored_name.h"
#include "zuv/unpack/unpack_target_internal.h"
#include "zuv/common/worker_pool_internal.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

std::span<const PackageEntry> EntriesToHandle(std::span<const PackageEntry> entries, std::int32_t entryCount) {
    std::size_t count = entryCount > 0 ? static_cast<std::size_t>(entryCount) : 0;
    return entries.first(std::min(count, entries.size()));
}

bool Selected(const UnpackOptions& options, const PackageEntry& entry) {
    return !options.selects || options.selects(entry);
}

// The destination as an absolute path, for messages the user can follow. "." components go ("./x" is
// "x"); ".." stay, since a link before them decides where they lead.
fs::path AbsoluteFolder(const fs::path& destination) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(destination, ignored);
    if (absolute.empty()) return destination;
    fs::path folder;
    for (const fs::path& component : absolute) {
        if (component != ".") folder /= component;
    }
    return folder;
}

// One entry's way through a run. The run's own thread decides at once what needs no data (a skip, a
// failure before any file is made) and prepares the entry's folders; its file is made, written and
// finished by a worker (or at once, on one thread); the run's thread then takes the entries in table
// order and puts each finished file at its path.
struct Slot {
    std::int32_t index = 0;
    PackageEntry entry;  // a copy: the run may walk the directory instead of holding a table
    std::optional<SkipReason> skipped;
    EntryPathText paths;
    std::optional<Error> pathFailure;  // the output path is one no system could make
    std::string createFailureDetail;
    std::size_t foldersMadeBefore = 0;  // the folders the run had made before this entry's
    // Its worker may put the file at its path itself (EntryOutput::PlaceIfNew): no entry before it that
    // is still to be placed has the same path, so that the last of them ends up there, as on one thread.
    bool placeEarly = false;

    // What the worker leaves.
    bool produced = false;  // its file was to be made (the observer hears that it starts)
    bool done = false;
    bool stopped = false;
    std::unique_ptr<EntryOutput> out;  // finished, to be placed
    std::optional<ToleratedDamage> damage;
    std::optional<Error> failure;
    std::exception_ptr otherFailure;  // anything but the engine's own failures, passed on as it is
};

constexpr std::size_t SlotsAheadPerThread = 32;

class Run {
public:
    Run(const InputFile& package, UnpackTarget& target, UnpackObserver* observer, const UnpackOptions& options,
        const fs::path& packageFolder)
        : package_(package),
          target_(target),
          observer_(observer),
          options_(options),
          packageFolder_(packageFolder),
          threads_(options.mode == UnpackMode::Write ? std::max(1u, options.threads) : 1u),
          // Entries prepared ahead of the one whose turn it is: enough to keep every worker busy while
          // one of them inflates a large file. A prepared entry holds no buffer, only its open file.
          ahead_(threads_ > 1 ? SlotsAheadPerThread * std::size_t{threads_} : 0) {
        if (threads_ > 1) {
            workers_.emplace(threads_, [this] { return [this](Slot& slot) { Produce(slot); }; });
        }
    }

    // A run that ends in an entry (its failure, or a stop in it) leaves nothing of the entries prepared
    // after it: workers finish what they hold, files not concluded go with their slots (those that their
    // workers put at their paths are taken away again), and the folders made for those entries are
    // removed. The entry itself leaves what it leaves on one thread.
    ~Run() {
        LeaveUnconcluded();
        // A run that ends here ends in a failure, which is what the user hears of; folders that keep
        // their temporary names go with the next run's sweep.
        try {
            target_.RevealFolders();
        } catch (...) {
        }
    }

    // Each entry in table order. Throws the failure that ends the run.
    void Feed(std::int32_t index, PackageEntry entry) {
        if (ended_) return;
        // Entries prepared before a stop still come to their end, each in its turn.
        if (StopRequested()) {
            stopBeforeEntry_ = true;
            ended_ = true;
            return;
        }
        if (!Selected(options_, entry)) return;
        // Safety first: nothing, not even a path, is made of a name that would leave the package folder.
        const bool unsafe = IsUnsafeName(entry.Name);
        EntryPathText paths;
        if (!unsafe) paths = EntryOutputPathText(packageFolder_.native(), entry.Name);
        // An entry whose folders or file an earlier entry's file still to be placed stands on waits
        // until the entries before it are done, so that it finds the disk as on one thread.
        if (workers_ && !unsafe && DependsOnUnplaced(paths)) {
            if (!ConcludeWhileMoreThan(0)) return;
        }
        slots_.emplace_back();
        Slot& slot = slots_.back();
        slot.index = index;
        slot.entry = std::move(entry);
        slot.paths = std::move(paths);
        slot.foldersMadeBefore = target_.FoldersMade();
        try {
            Prepare(slot, unsafe);
        } catch (const Error& failure) {
            slot.failure = failure;
            slot.done = true;
        }
        if (!slot.done) {
            slot.produced = true;
            if (workers_) {
                auto key = native::PathKey(NativeView(slot.paths.file));
                slot.placeEarly = !unplaced_.contains(key);
                unplaced_.insert(std::move(key));
                workers_->Post(slot);
            } else {
                if (observer_) observer_->EntryStarting(slot.index, slot.entry);
                Produce(slot);
            }
        }
        ConcludeWhileMoreThan(ahead_);
    }

    UnpackOutcome End() {
        const UnpackOutcome outcome = ConcludeAll();
        LeaveUnconcluded();
        target_.RevealFolders();
        return outcome;
    }

private:
    UnpackOutcome ConcludeAll() {
        if (stopped_) return UnpackOutcome::Stopped;
        if (!ConcludeWhileMoreThan(0)) return UnpackOutcome::Stopped;
        if (stopBeforeEntry_) {
            if (observer_) observer_->Stopped();
            return UnpackOutcome::Stopped;
        }
        return UnpackOutcome::Completed;
    }

    // The entries prepared after the one that ended the run (its failure, or a stop in it) leave
    // nothing.
    void LeaveUnconcluded() {
        workers_.reset();
        if (slots_.size() < 2) {
            slots_.clear();
            return;
        }
        const std::size_t folders = slots_[1].foldersMadeBefore;
        slots_.clear();
        target_.RemoveFoldersMadeAfter(folders);
    }

    bool StopRequested() const { return options_.stopRequested && options_.stopRequested(); }

    // Concludes entries in table order until at most `count` are left. False when the run was asked to
    // stop in one of them: it has stopped.
    bool ConcludeWhileMoreThan(std::size_t count) {
        // The first entry waits for a run of those after it, which are then concluded too: the run's
        // thread wakes once for the run rather than once for each entry, which would cost as much as
        // a small file takes to write.
        Slot* runEnd = nullptr;
        if (workers_ && slots_.size() > count) {
            const std::size_t run = ahead_ / 4;
            count = count > run ? count - run : 0;
            runEnd = &slots_[std::min(slots_.size() - 1, run)];
        }
        while (slots_.size() > count) {
            if (!Conclude(slots_.front(), std::exchange(runEnd, nullptr))) {
                if (observer_) observer_->Stopped();
                stopped_ = true;
                ended_ = true;
                return false;
            }
            slots_.pop_front();
        }
        return true;
    }

    // Whether preparing an entry of these paths would look at a path where a file of an entry before it is still to be
    // placed: one of its folders, or (when existing files are kept) its own file.
    bool DependsOnUnplaced(const EntryPathText& paths) const {
        if (unplaced_.empty()) return false;
        bool depends = options_.keepExisting && unplaced_.contains(native::PathKey(NativeView(paths.file)));
        ForEachFolderBelow(packageFolder_.native(), paths.folder(), [&](NativeView folder) {
            depends = depends || unplaced_.contains(native::PathKey(folder));
            return !depends;
        });
        return depends;
    }

    // The run's thread, in table order: what the entry needs before its file can be made. The slot
    // holds the entry's paths unless its name is `unsafe`.
    void Prepare(Slot& slot, bool unsafe) {
        if (const std::optional<SkipReason> reason = NameSkipReason(unsafe, slot.paths)) return Skip(slot, *reason);
        // No folder is made, and nothing is looked up, for a file that no system could make: its
        // creation fails below, after its data, as every create failure does.
        slot.pathFailure = OutputPathFailure(slot.paths);
        if (!slot.pathFailure && !target_.PrepareFolders(slot.paths)) return Skip(slot, SkipReason::Link);
        if (!slot.pathFailure && options_.keepExisting && target_.Exists(slot.paths)) {
            return Skip(slot, SkipReason::Exists);
        }
        if (!slot.pathFailure) slot.createFailureDetail = target_.CreateFailureDetail(slot.paths);
    }

    void Skip(Slot& slot, SkipReason reason) {
        slot.skipped = reason;
        slot.done = true;
    }

    // Any thread: the entry's file made, written and finished, or what stopped it.
    void Produce(Slot& slot) {
        try {
            ProduceOrThrow(slot);
        } catch (const Error& failure) {
            slot.out.reset();
            slot.failure = failure;
        } catch (...) {
            slot.out.reset();
            slot.otherFailure = std::current_exception();
        }
    }

    void ProduceOrThrow(Slot& slot) {
        const PackageEntry& entry = slot.entry;
        // The output file is made before decoding only so that data can stream to it. When it cannot be
        // made, decoding still runs first, so that damaged data reports "Error" ahead of the create
        // failure, exactly as when the file was created only after the whole entry had been decoded.
        std::unique_ptr<EntryOutput> out;
        std::optional<Error> createFailure;
        try {
            if (slot.pathFailure) throw *slot.pathFailure;
            // On one thread every entry before this one is placed.
            out = threads_ == 1 || slot.placeEarly ? target_.CreateAtFreePath(slot.paths) : target_.Create(slot.paths);
        } catch (Error& failure) {
            // The reason the system gives for the file can hide its cause, a folder that was not made.
            if (!slot.createFailureDetail.empty()) failure.WithDetail(slot.createFailureDetail);
            createFailure = failure;
        }
        if (entry.HasData() && options_.mode != UnpackMode::Paths) {
            const bool checking = options_.mode == UnpackMode::Check;
            const bool oneThread = threads_ == 1;
            InflateOutcome outcome = InflateEntry(
                package_, entry,
                [&](std::span<const std::byte> bytes) {
                    // Asked before each piece, so that an entry whose last piece has come is completed.
                    if (StopRequested()) return false;
                    if (out) {
                        out->Write(bytes);
                        if (!oneThread) {
                            written_.fetch_add(bytes.size(), std::memory_order_relaxed);
                        } else if (observer_) {
                            observer_->BytesWritten(bytes.size());
                        }
                    }
                    return true;
                },
                checking);
            if (outcome.stopped) {
                slot.stopped = true;  // `out` goes without a trace
                return;
            }
            slot.damage = outcome.damage;
        }
        if (createFailure) throw *createFailure;
        out->Finish();
        if (slot.placeEarly) out->PlaceIfNew();
        slot.out = std::move(out);
    }

    // The run's thread, in table order. False when the run was asked to stop in this entry.
    // With `alsoAwait`, the entry's turn waits for that later entry as well.
    bool Conclude(Slot& slot, Slot* alsoAwait) {
        const PackageEntry& entry = slot.entry;
        if (workers_) {
            // The entry starts when its turn comes; the bytes written meanwhile are told after it.
            if (slot.produced && observer_) observer_->EntryStarting(slot.index, entry);
            const auto meanwhile = [this] {
                TellBytesWritten();
                if (observer_) observer_->StillWaiting();
            };
            // A run that is not done within WaitingInterval holds a large file: its entries are then
            // awaited one by one, so that the observer hears of the one being written.
            if (alsoAwait && !workers_->AwaitFor(*alsoAwait, WaitingInterval)) meanwhile();
            workers_->Await(slot, meanwhile, WaitingInterval);
            TellBytesWritten();
            if (slot.produced) unplaced_.erase(unplaced_.find(native::PathKey(NativeView(slot.paths.file))));
        }
        if (slot.skipped) {
            if (observer_) observer_->EntrySkipped(slot.index, entry, *slot.skipped);
            return true;
        }
        if (slot.stopped) return false;
        if (slot.otherFailure) std::rethrow_exception(slot.otherFailure);
        try {
            if (slot.failure) throw *slot.failure;
            slot.out->Place();
            slot.out.reset();
        } catch (const Error& failure) {
            if (!options_.continueAfterFailure) throw;
            if (observer_) observer_->EntryFailed(slot.index, entry, failure);
            return true;
        }
        if (observer_) observer_->EntryWrittenAt(slot.index, entry, slot.paths.file);
        if (slot.damage && observer_) observer_->DamageTolerated(slot.index, entry, *slot.damage);
        return true;
    }

    void TellBytesWritten() {
        const std::uint64_t count = written_.exchange(0, std::memory_order_relaxed);
        if (count > 0 && observer_) observer_->BytesWritten(count);
    }

    const InputFile& package_;
    UnpackTarget& target_;
    UnpackObserver* observer_;
    const UnpackOptions& options_;
    const fs::path& packageFolder_;
    const unsigned threads_;
    const std::size_t ahead_;
    std::atomic<std::uint64_t> written_{0};
    std::deque<Slot> slots_;  // prepared, in table order, not yet concluded
    bool ended_ = false;  // no entry is taken any more
    bool stopped_ = false;  // stopped in an entry; told to the observer
    bool stopBeforeEntry_ = false;  // stopped between entries: those prepared come to their end first
    // Destroyed first: workers hold slots.
    // Slots are written on these threads; the run's thread waits for each in its turn.
    std::optional<WorkerPool<Slot>> workers_;
    // With workers: the output files of the entries posted and not yet concluded.
    std::unordered_multiset<fs::path::string_type> unplaced_;
};

}  // namespace

namespace {

// Unpacks the entries that `feed` hands to the run, in table order.
// `entryCount`: how many entries `feed` hands over at most.
UnpackOutcome RunOver(const fs::path& package, const fs::path& destination, UnpackObserver* observer,
                      const UnpackOptions& options, std::size_t entryCount, const std::function<void(Run& run)>& feed) {
    const fs::path absoluteDestination = AbsoluteFolder(destination);
    const fs::path packageFolder = PackageFolder(absoluteDestination, package);

    const InputFile packageFile = InputFile::OpenForStream(package);
    std::unique_ptr<UnpackTarget> target = options.mode != UnpackMode::Write
                                               ? MakeCheckTarget(packageFolder, entryCount)
                                               : MakeDiskTarget(packageFolder, packageFolder == absoluteDestination);
    target->PreparePackageFolder();
    if (observer) observer->PackageFolderReady(packageFolder);

    Run run(packageFile, *target, observer, options, packageFolder);
    feed(run);
    return run.End();
}

bool CountsBytes(const PackageEntry& entry, const UnpackOptions& options) {
    return entry.HasData() && Selected(options, entry) && !IsUnsafeName(entry.Name);
}

}  // namespace

UnpackOutcome Unpack(const fs::path& package, std::span<const PackageEntry> entries, std::int32_t entryCount,
                     const fs::path& destination, UnpackObserver* observer, const UnpackOptions& options) {
    const std::span<const PackageEntry> handled = EntriesToHandle(entries, entryCount);
    return RunOver(package, destination, observer, options, handled.size(), [&](Run& run) {
        std::int32_t index = 0;
        for (const PackageEntry& entry : handled) run.Feed(index++, entry);
    });
}

UnpackOutcome Unpack(const fs::path& package, const EntryTable& entries, std::int32_t entryCount,
                     const fs::path& destination, UnpackObserver* observer, const UnpackOptions& options) {
    const std::size_t count = std::min(entries.size(), static_cast<std::size_t>(std::max(entryCount, 0)));
    return RunOver(package, destination, observer, options, count, [&](Run& run) {
        for (std::size_t index = 0; index < count; ++index) {
            run.Feed(static_cast<std::int32_t>(index), entries[index].ToEntry());
        }
    });
}

std::optional<UnpackOutcome> UnpackPackage(const fs::path& package, const fs::path& destination,
                                           UnpackObserver* observer, const UnpackOptions& options,
                                           const PackageWalked& walked) {
    std::uint64_t total = 0;
    std::size_t count = 0;
    PackageDirectory header;
    if (!WalkPackageDirectory(
            package, [&](const PackageDirectory& values) { header = values; },
            [&](std::int32_t, const PackageEntry& entry) {
                ++count;
                if (CountsBytes(entry, options)) total += entry.Size;
            })) {
        return std::nullopt;
    }
    if (walked) walked(header, total);
    return RunOver(package, destination, observer, options, count, [&](Run& run) {
        WalkPackageDirectory(
            package, [](const PackageDirectory&) {},
            [&](std::int32_t index, const PackageEntry& entry) { run.Feed(index, entry); });
    });
}

std::uint64_t UnpackTotalBytes(std::span<const PackageEntry> entries, std::int32_t entryCount,
                               const UnpackOptions& options) {
    std::uint64_t total = 0;
    for (const PackageEntry& entry : EntriesToHandle(entries, entryCount)) {
        if (CountsBytes(entry, options)) total += entry.Size;
    }
    return total;
}

}  // namespace zuv
