#include "zuv/output_file.h"

#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "zuv/errors.h"
#include "zuv/file_faults.h"
#include "zuv/native_file.h"

namespace zuv {

namespace fs = std::filesystem;

namespace {
std::string TemporaryName() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char text[32];
    std::snprintf(text, sizeof text, ".zuv-%016llx.part", static_cast<unsigned long long>(random()));
    return text;
}
}  // namespace

OutputFile::OutputFile(fs::path path) : path_(std::move(path)) {
    fs::path folder = path_.parent_path();
    int osError = InjectedFault(FileCall::CreateOutput, path_);
    // A path that ends in a separator names a folder, never a file.
    if (osError == 0 && !path_.has_filename()) osError = native::NamesAFolderError();
    while (osError == 0) {
        temporary_ = folder / TemporaryName();
        handle_ = native::CreateNew(temporary_, osError);
        if (handle_ != native::InvalidHandle) return;
        if (native::AlreadyExists(osError)) osError = 0;  // another name, once more
    }
    throw CannotCreateFile(native::PathText(path_), osError);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
    if (handle_ == native::InvalidHandle) return;
    native::Close(std::exchange(handle_, native::InvalidHandle));
    native::RemoveFile(temporary_);
}

void OutputFile::Write(std::span<const std::byte> bytes) {
    int osError = InjectedFault(FileCall::WriteOutput, path_);
    if (osError != 0 || !native::WriteAll(handle_, bytes.data(), bytes.size(), osError)) throw StreamWriteError();
}

void OutputFile::Commit() {
    int osError = 0;
    // A delayed write error shows at close: the file did not take all its bytes.
    if (!native::CloseWritten(std::exchange(handle_, native::InvalidHandle), osError)) {
        native::RemoveFile(temporary_);
        throw StreamWriteError();
    }
    osError = InjectedFault(FileCall::CommitOutput, path_);
    if (osError == 0 && native::ReplaceFile(temporary_, path_, osError)) return;
    native::RemoveFile(temporary_);
    throw CannotCreateFile(native::PathText(path_), osError);
}

void MakeFolders(const fs::path& folder) noexcept {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
}

}  // namespace zuv
