#include "zuv/create/package_creation.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "zuv/create/deflate_pieces_internal.h"
#include "zuv/io/input_file_internal.h"
#include "zuv/io/native_file_internal.h"
#include "zuv/common/worker_pool_internal.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {

// One piece of one source on its way into the package.
struct Job {
    std::size_t source = 0;
    bool first = false;                // the source's first piece: its entry begins here
    ContentPiece piece;
    DeflatedPiece deflated;
    bool done = false;                 // compressed, or failed
    std::exception_ptr failure;        // the source could not be read or compressed: told in its turn
};

// Sources carry canonical paths (CollectPackageSources), so one canonical form of the package's path
// tells whether the package would swallow itself.
void RefuseOwnPackage(const fs::path& package, const PackageSources& sources) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(package), error);
    if (error) return;  // a path that cannot be resolved names no source either
    const auto key = native::PathKey(canonical);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (native::PathKey(sources.File(i)) == key) {
            throw PackageWriteError("the package \"" + native::PathText(package) + "\" lies among the files to store");
        }
    }
}

class Run {
public:
    Run(const fs::path& package, const PackageSources& sources, CreateObserver* observer,
        const CreateOptions& options)
        : sources_(sources),
          observer_(observer ? observer : &silent_),
          options_(options),
          inlineCompressor_(options.level),
          writer_(package, options.packageVersion, options.limits),
          // One piece at a time on one thread; with more, enough read ahead that none waits for work.
          capacity_(options.threads > 1 ? 4 * std::size_t{options.threads} : 1) {
        if (options.threads > 1) {
            pool_.emplace(options.threads, [level = options.level] {
                // Each thread compresses with its own stream.
                return [compressor = std::make_shared<PieceCompressor>(level)](Job& job) {
                    try {
                        compressor->Compress(job.piece, job.deflated);
                    } catch (...) {
                        job.failure = std::current_exception();
                    }
                };
            });
        }
    }

    CreateOutcome Go() {
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            const std::optional<bool> read = ReadSource(i);
            if (!read) return CreateOutcome::Stopped;
            if (!*read) break;  // the failure waits in the window for its turn
        }
        while (!window_.empty()) WriteOldest();
        writer_.Finish();
        return CreateOutcome::Completed;
    }

private:
    // Reads source `index` piece by piece into the window, writing the oldest pieces as it fills.
    // False when the source could not be read, nullopt when a stop was asked for.
    std::optional<bool> ReadSource(std::size_t index) {
        std::optional<InputFile> file;
        std::optional<PieceReader> reader;
        std::uint64_t position = 0;
        for (bool first = true;; first = false) {
            if (options_.stopRequested && options_.stopRequested()) return std::nullopt;
            std::unique_ptr<Job> job = TakeJob();
            job->source = index;
            job->first = first;
            try {
                if (!file) {
                    file.emplace(InputFile::OpenForStream(sources_.File(index)));
                    reader.emplace([&](std::span<std::byte> buffer) {
                        const std::size_t got = file->ReadAt(position, buffer);
                        position += got;
                        return got;
                    });
                }
                reader->Next(job->piece);
            } catch (...) {
                job->failure = std::current_exception();
                job->done = true;
                window_.push_back(std::move(job));
                return false;
            }
            const bool last = job->piece.last;
            Compress(std::move(job));
            if (last) return true;
        }
    }

    void Compress(std::unique_ptr<Job> job) {
        if (pool_) {
            pool_->Post(*job);
        } else {
            inlineCompressor_.Compress(job->piece, job->deflated);
            job->done = true;
        }
        window_.push_back(std::move(job));
        while (window_.size() >= capacity_) WriteOldest();
    }

    void WriteOldest() {
        std::unique_ptr<Job> job = std::move(window_.front());
        window_.pop_front();
        if (pool_) pool_->Await(*job);
        if (job->failure) std::rethrow_exception(job->failure);
        const PackageSource source = sources_[job->source];
        if (job->first) {
            observer_->SourceStarting(source);
            // The sources hold every name until the package is written.
            writer_.BeginEntryWithKeptName(source.storedName, options_.entryVersion);
            writer_.WriteStream(ZlibStreamHeader(options_.level));
            adler_ = 1;
            stored_ = 0;
        }
        writer_.WriteStream(job->deflated.data);
        adler_ = CombineAdler(adler_, job->deflated.adler, job->deflated.length);
        stored_ += job->deflated.length;
        if (job->deflated.length != 0) observer_->BytesStored(job->deflated.length);
        if (job->piece.last) {
            writer_.WriteStream(ZlibStreamTrailer(adler_));
            writer_.EndEntry(stored_);
            observer_->SourceStored(source);
        }
        spare_.push_back(std::move(job));
    }

    // Jobs are reused, with their buffers, so that memory is allocated only while the window fills.
    std::unique_ptr<Job> TakeJob() {
        if (spare_.empty()) return std::make_unique<Job>();
        std::unique_ptr<Job> job = std::move(spare_.back());
        spare_.pop_back();
        job->done = false;
        job->failure = nullptr;
        return job;
    }

    const PackageSources& sources_;
    CreateObserver silent_;
    CreateObserver* observer_;
    const CreateOptions& options_;
    PieceCompressor inlineCompressor_;
    PackageWriter writer_;
    std::size_t capacity_;
    std::uint32_t adler_ = 1;
    std::uint64_t stored_ = 0;
    // Pieces read and not yet written, oldest first; the pool is declared after them, so that its
    // threads have stopped before the pieces they work on go.
    std::deque<std::unique_ptr<Job>> window_;
    std::vector<std::unique_ptr<Job>> spare_;
    std::optional<WorkerPool<Job>> pool_;
};

}  // namespace

CreateOutcome CreatePackage(const fs::path& package, const PackageSources& sources, CreateObserver* observer,
                            const CreateOptions& options) {
    RefuseOwnPackage(package, sources);
    Run run(package, sources, observer, options);
    return run.Go();
}

}  // namespace zuv
