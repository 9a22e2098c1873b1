#include "zuv/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "zuv/errors.h"
#include "zuv/file_faults.h"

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
    if (osError == 0 && !path_.has_filename()) osError = EISDIR;
    while (osError == 0) {
        temporary_ = folder / TemporaryName();
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        osError = errno;
        if (osError == EEXIST) osError = 0;  // another name, once more
    }
    throw CannotCreateFile(path_.string(), osError);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
}

void OutputFile::Write(std::span<const std::byte> bytes) {
    if (InjectedFault(FileCall::WriteOutput, path_)) throw StreamWriteError();
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) throw StreamWriteError();
        done += static_cast<std::size_t>(put);
    }
}

void OutputFile::Commit() {
    int fd = std::exchange(fd_, -1);
    // A delayed write error shows at close: the file did not take all its bytes.
    if (::close(fd) != 0) {
        ::unlink(temporary_.c_str());
        throw StreamWriteError();
    }
    int osError = InjectedFault(FileCall::CommitOutput, path_);
    if (osError == 0 && ::rename(temporary_.c_str(), path_.c_str()) != 0) osError = errno;
    if (osError != 0) {
        ::unlink(temporary_.c_str());
        throw CannotCreateFile(path_.string(), osError);
    }
}

void MakeFolders(const fs::path& folder) noexcept {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
}

}  // namespace zuv
