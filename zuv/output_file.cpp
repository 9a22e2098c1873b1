/*
 * Writes an output through a temporary file created beside the target path and then moves it over
 * that path. The constructor picks a random name of the form ".zuv-" plus 16 lowercase hex digits
 * plus ".part", and tries new names while creation reports that the name already exists. Write and
 * WriteAt fill the file, Finish closes it with an error check, and Place moves it into place.
 * Discard, which the destructor also calls, closes any open handles and removes a temporary that
 * was not placed. RemoveStaleTemporaries scans a folder for names of that exact form.
 */
#include "zuv/output_file.h"

#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "zuv/errors.h"
#include "zuv/native_file.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view TemporaryPrefix = ".zuv-";
constexpr std::string_view TemporarySuffix = ".part";
constexpr std::size_t TemporaryDigits = 16;

std::string TemporaryName() {
    // Each thread gets its own generator, so threads never share its state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char text[32];
    // %016llx pads to 16 digits, so every name is 5 + 16 + 5 = 26 characters and passes
    // IsTemporaryName; 32 bytes leaves room for the terminator.
    std::snprintf(text, sizeof text, ".zuv-%016llx.part", static_cast<unsigned long long>(random()));
    return text;
}

std::string PathText(const fs::path& path) { return native::PathText(path); }
}  // namespace

bool IsTemporaryName(const fs::path& fileName) {
    const std::string name = fileName.string();
    // The length test comes first, so any name that is not exactly 26 characters fails before the
    // prefix, suffix and digits are checked.
    if (name.size() != TemporaryPrefix.size() + TemporaryDigits + TemporarySuffix.size()) return false;
    if (!name.starts_with(TemporaryPrefix) || !name.ends_with(TemporarySuffix)) return false;
    for (std::size_t i = TemporaryPrefix.size(); i < TemporaryPrefix.size() + TemporaryDigits; ++i) {
        const char c = name[i];
        // Only lowercase hex is accepted, matching the digits that %x produces.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void RemoveStaleTemporaries(const fs::path& folder) noexcept {
    std::error_code error;
    // Any iteration error ends the loop quietly rather than throwing, which keeps the function
    // noexcept.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (IsTemporaryName(it->path().filename())) native::RemoveIfStale(it->path());
    }
}

OutputFile::OutputFile(fs::path path) : path_(std::move(path)) {
    const fs::path folder = path_.parent_path();
    int osError = 0;
    while (true) {
        temporary_ = folder / TemporaryName();
        handle_ = native::CreateNew(temporary_, osError);
        if (handle_ != native::InvalidHandle) return;
        // Only an existing name leads to another try; any other error ends the loop and throws.
        if (!native::AlreadyExists(osError)) break;  // otherwise another name, once more
    }
    throw CannotCreateFile(PathText(path_), osError);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
    // std::exchange marks each handle invalid before it is closed, so a second Discard, such as
    // the destructor's after a failure, closes nothing twice.
    if (handle_ != native::InvalidHandle) native::Close(std::exchange(handle_, native::InvalidHandle));
    if (held_ != native::InvalidHandle) native::Close(std::exchange(held_, native::InvalidHandle));
    // An empty temporary_ means Place has already moved the file, so nothing is removed.
    if (!temporary_.empty()) native::RemoveFile(std::exchange(temporary_, fs::path()));
}

void OutputFile::Write(std::span<const std::byte> bytes) {
    int osError = 0;
    if (!native::WriteAll(handle_, bytes.data(), bytes.size(), osError)) {
        throw StreamWriteError().WithDetail(PathAndReason(PathText(path_), osError));
    }
}

void OutputFile::WriteAt(std::uint64_t position, std::span<const std::byte> bytes) {
    int osError = 0;
    if (!native::WriteAllAt(handle_, position, bytes.data(), bytes.size(), osError)) {
        throw StreamWriteError().WithDetail(PathAndReason(PathText(path_), osError));
    }
}

void OutputFile::Finish() {
    held_ = native::KeepHeld(handle_);
    int osError = 0;
    // A delayed write error shows at close: the file did not take all its bytes.
    if (!native::CloseWritten(std::exchange(handle_, native::InvalidHandle), osError)) {
        // On failure the temporary is removed before the throw.
        Discard();
        throw StreamWriteError().WithDetail(PathAndReason(PathText(path_), osError));
    }
}

void OutputFile::Place() {
    int osError = 0;
    const bool placed = native::MoveIntoPlace(temporary_, path_, osError);
    // The path is cleared before Discard, so a placed file is not deleted; if the move fails,
    // Discard removes the temporary.
    if (placed) temporary_.clear();
    Discard();
    if (!placed) throw CannotCreateFile(PathText(path_), osError);
}

}  // namespace zuv
