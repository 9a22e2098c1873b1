#include "zuv/io/output_file_internal.h"

#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "zuv/common/errors.h"
#include "zuv/io/native_file_internal.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view TemporaryPrefix = ".zuv-";
constexpr std::string_view TemporarySuffix = ".part";
constexpr std::size_t TemporaryDigits = 16;

std::string TemporaryName() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char text[32];
    std::snprintf(text, sizeof text, ".zuv-%016llx.part", static_cast<unsigned long long>(random()));
    return text;
}

std::string PathText(const fs::path& path) { return native::PathText(path); }
}  // namespace

bool IsTemporaryName(const fs::path& fileName) {
    return IsTemporaryName(std::basic_string_view<fs::path::value_type>(fileName.native()));
}

bool IsTemporaryName(std::basic_string_view<fs::path::value_type> name) {
    if (name.size() != TemporaryPrefix.size() + TemporaryDigits + TemporarySuffix.size()) return false;
    // The name is ASCII: compared character by character, whatever the system's character type.
    auto matches = [&](std::size_t at, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (name[at + i] != static_cast<fs::path::value_type>(text[i])) return false;
        }
        return true;
    };
    if (!matches(0, TemporaryPrefix) || !matches(name.size() - TemporarySuffix.size(), TemporarySuffix)) return false;
    for (std::size_t i = TemporaryPrefix.size(); i < TemporaryPrefix.size() + TemporaryDigits; ++i) {
        const auto c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

fs::path TemporaryPathIn(const fs::path& folder) { return folder / TemporaryName(); }

void RemoveStaleTemporaries(const fs::path& folder) noexcept {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsTemporaryName(it->path().filename())) continue;
        // Each leaves alone what is not of its kind.
        native::RemoveIfStale(it->path());
        native::RemoveFolderIfStale(it->path());
    }
}

OutputFile::OutputFile(fs::path path) : path_(std::move(path)), at_(path_) { CreateBeside(); }

OutputFile::OutputFile(fs::path path, fs::path at, bool namedFromTheStart) : path_(std::move(path)), at_(std::move(at)) {
    if (!namedFromTheStart) {
        CreateBeside();
        return;
    }
    int osError = 0;
    handle_ = native::CreateInPlace(at_, osError);
    if (handle_ != native::InvalidHandle) {
        inPlace_ = true;
        placed_ = true;
        return;
    }
    if (!native::AlreadyExists(osError)) throw CannotCreateFile(PathText(path_), osError);
    CreateBeside();
}

void OutputFile::CreateBeside() {
    const fs::path folder = at_.parent_path();
    int osError = 0;
    handle_ = native::CreateUnnamed(folder, osError);
    if (handle_ != native::InvalidHandle) {
        unnamed_ = true;
        return;
    }
    if (!native::UnnamedUnsupported(osError)) throw CannotCreateFile(PathText(path_), osError);
    while (true) {
        temporary_ = folder / TemporaryName();
        handle_ = native::CreateNew(temporary_, osError);
        if (handle_ != native::InvalidHandle) return;
        if (!native::AlreadyExists(osError)) break;  // otherwise another name, once more
    }
    throw CannotCreateFile(PathText(path_), osError);
}

OutputFile::~OutputFile() {
    Withdraw();
    Discard();
}

void OutputFile::Discard() noexcept {
    if (handle_ != native::InvalidHandle) native::Close(std::exchange(handle_, native::InvalidHandle));
    if (held_ != native::InvalidHandle) native::Close(std::exchange(held_, native::InvalidHandle));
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
    // An unnamed file would vanish at its close: it is closed once it has its name, in Place.
    if (unnamed_) return;
    if (std::exchange(inPlace_, false)) {
        int osError = 0;
        // A delayed write error takes the incomplete file away again.
        if (!native::CloseWritten(std::exchange(handle_, native::InvalidHandle), osError)) {
            Withdraw();
            throw StreamWriteError().WithDetail(PathAndReason(PathText(path_), osError));
        }
        return;
    }
    held_ = native::KeepHeld(handle_);
    int osError = 0;
    // A delayed write error shows at close: the file did not take all its bytes.
    if (!native::CloseWritten(std::exchange(handle_, native::InvalidHandle), osError)) {
        Discard();
        throw StreamWriteError().WithDetail(PathAndReason(PathText(path_), osError));
    }
}

bool OutputFile::PlaceIfNew() {
    if (placed_) return true;
    int osError = 0;
    if (!unnamed_ || !native::LinkUnnamed(handle_, at_, osError)) return false;
    unnamed_ = false;
    placed_ = true;
    // At its path now, whole: a delayed write error takes it away again, leaving nothing there.
    if (!native::CloseWritten(std::exchange(handle_, native::InvalidHandle), osError)) {
        Withdraw();
        throw StreamWriteError().WithDetail(PathAndReason(PathText(path_), osError));
    }
    return true;
}

void OutputFile::Withdraw() noexcept {
    if (std::exchange(placed_, false)) native::RemoveFile(at_);
}

void OutputFile::Place() {
    if (placed_) {
        placed_ = false;  // stays where it is
        return;
    }
    if (unnamed_) {
        PlaceUnnamed();
        return;
    }
    int osError = 0;
    const bool placed = native::MoveIntoPlace(temporary_, at_, osError);
    if (placed) temporary_.clear();
    Discard();
    if (!placed) throw CannotCreateFile(PathText(path_), osError);
}

void OutputFile::PlaceUnnamed() {
    int osError = 0;
    if (native::LinkUnnamed(handle_, at_, osError)) {
        // At its path now, whole: a delayed write error takes it away again, leaving nothing there, as
        // before.
        if (!native::CloseWritten(std::exchange(handle_, native::InvalidHandle), osError)) {
            native::RemoveFile(at_);
            throw StreamWriteError().WithDetail(PathAndReason(PathText(path_), osError));
        }
        return;
    }
    if (!native::AlreadyExists(osError)) {
        Discard();
        throw CannotCreateFile(PathText(path_), osError);
    }
    // Something stands at the path. The file takes a temporary name beside it, held against sweeps as
    // a named temporary file is, and replaces what stands there by a rename: the old file stays whole
    // until the new one is, and a link there is replaced, not followed.
    if (!native::HoldAgainstSweeps(handle_)) {
        Discard();
        throw CannotCreateFile(PathText(path_), osError);
    }
    const fs::path folder = at_.parent_path();
    while (true) {
        fs::path temporary = folder / TemporaryName();
        if (native::LinkUnnamed(handle_, temporary, osError)) {
            temporary_ = std::move(temporary);
            break;
        }
        if (!native::AlreadyExists(osError)) {
            Discard();
            throw CannotCreateFile(PathText(path_), osError);
        }
    }
    unnamed_ = false;
    Finish();
    Place();
}

}  // namespace zuv
