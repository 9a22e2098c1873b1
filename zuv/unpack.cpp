#include "zuv/unpack.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "zuv/entry_data.h"
#include "zuv/errors.h"
#include "zuv/input_file.h"
#include "zuv/output_file.h"
#include "zuv/output_paths.h"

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

void WriteEntryData(const InputFile& package, const PackageEntry& entry, const fs::path& file,
                    UnpackObserver* observer, UnpackResult& result) {
    // The output file is made before decoding only so that data can stream to it. When it cannot be
    // made, decoding still runs first, so that damaged data reports "Error" ahead of the create failure,
    // exactly as when the file was created only after the whole entry had been decoded.
    std::optional<OutputFile> out;
    std::optional<Error> createFailure;
    try {
        out.emplace(file);
    } catch (const Error& failure) {
        createFailure = failure;
    }
    InflateEntry(package, entry, [&](std::span<const std::byte> bytes) {
        if (!out) return;
        out->Write(bytes);
        result.bytesWritten += bytes.size();
        if (observer) observer->BytesWritten(bytes.size());
    });
    if (createFailure) throw *createFailure;
    out->Commit();
}

}  // namespace

UnpackResult Unpack(const fs::path& package, std::span<const PackageEntry> entries, std::int32_t entryCount,
                    const fs::path& destination, UnpackObserver* observer, const UnpackOptions& options) {
    InputFile packageFile = InputFile::OpenForStream(package);

    std::error_code ignored;
    fs::path absoluteDestination = fs::absolute(destination, ignored);
    UnpackResult result;
    result.packageFolder = PackageFolder(absoluteDestination.empty() ? destination : absoluteDestination, package);
    if (!fs::is_directory(result.packageFolder, ignored)) MakeFolders(result.packageFolder);

    std::int32_t index = 0;
    for (const PackageEntry& entry : EntriesToHandle(entries, entryCount)) {
        const std::int32_t i = index++;
        if (!Selected(options, entry)) continue;
        // Safety first: nothing, not even a folder, is made for a name that would leave the package folder.
        if (IsUnsafeName(entry.Name)) {
            result.unsafe.push_back({i, entry.Name});
            if (observer) observer->EntrySkipped(i, entry, SkipReason::UnsafeName);
            continue;
        }
        EntryPaths paths = EntryOutputPaths(result.packageFolder, entry.Name);
        if (options.keepExisting && fs::exists(fs::symlink_status(paths.file, ignored))) {
            result.kept.push_back({i, entry.Name});
            if (observer) observer->EntrySkipped(i, entry, SkipReason::Exists);
            continue;
        }
        if (!fs::is_directory(paths.folder, ignored)) MakeFolders(paths.folder);

        if (observer) observer->EntryStarting(i, entry);
        if (entry.HasData()) {
            WriteEntryData(packageFile, entry, paths.file, observer, result);
        } else {
            OutputFile(paths.file).Commit();  // an empty file, emptying one that stood there
        }
        ++result.filesWritten;
        if (observer) observer->EntryWritten(i, entry, paths.file);
    }
    return result;
}

std::uint64_t UnpackTotalBytes(std::span<const PackageEntry> entries, std::int32_t entryCount,
                               const UnpackOptions& options) {
    std::uint64_t total = 0;
    for (const PackageEntry& entry : EntriesToHandle(entries, entryCount)) {
        if (entry.HasData() && Selected(options, entry) && !IsUnsafeName(entry.Name)) total += entry.Size;
    }
    return total;
}

}  // namespace zuv
