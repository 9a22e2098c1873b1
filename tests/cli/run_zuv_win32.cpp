// RunZuv on Windows: the tool started through CreateProcessW, its arguments quoted as the C runtime
// splits them again, stdout and stderr read from pipes by one thread each.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/cli/run_zuv.h"

namespace zuv::testing {

namespace {

// Like the POSIX Check, but it reports the Windows error number from GetLastError, so it must run
// before any other call changes that value.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": error " + std::to_string(::GetLastError()));
}

// The bytes go through u8string so that std::filesystem reads them as UTF-8 and gives the UTF-16
// text that CreateProcessW takes.
std::wstring Wide(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).native(); }

// The rules of CommandLineToArgvW: backslashes count only in front of a quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L'"';
    std::size_t backslashes = 0;
    // Every argument is quoted, so an empty one still becomes its own argument and spaces stay
    // inside it.
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of n backslashes before a quote becomes 2n+1, so the quote stays literal, for
        // example 1 becomes 3; a run before any other character is copied unchanged.
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // A trailing run of n becomes 2n, so an argument that ends in one backslash ends in two and
    // the closing quote still closes it.
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

class Pipe {
public:
    Pipe() {
        // Both ends are created inheritable and the read end is then made private, so the child,
        // which inherits every inheritable handle, gets only the write end.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        Check(::CreatePipe(&read_, &write_, &inherit, 0), "CreatePipe");
        ::SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        CloseWriteEnd();
        ::CloseHandle(read_);
    }
    HANDLE WriteEnd() const { return write_; }
    // A second call finds nullptr and does nothing, which the destructor relies on after an
    // earlier explicit call.
    void CloseWriteEnd() {
        if (write_) ::CloseHandle(write_);
        write_ = nullptr;
    }
    void ReadAllInto(std::string& sink) const {
        std::array<char, 4096> buffer;
        DWORD got = 0;
        // Blocks until data comes, and stops once ReadFile fails, as it does when every write end
        // is closed, or when it returns zero bytes.
        while (::ReadFile(read_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0) {
            sink.append(buffer.data(), got);
        }
    }

private:
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

}  // namespace

ZuvRun RunZuv(const std::vector<std::string>& args, const ZuvRunOptions& options) {
    if (options.stderrIsTerminal || !options.wrapper.empty()) {
        throw std::runtime_error("a terminal or a wrapper command is not available on Windows");
    }
    // Absolute because the child starts in another directory; the same path is also argument zero
    // of the command line.
    const std::wstring binary = std::filesystem::absolute(ZUV_BINARY).native();
    std::wstring line;
    AppendQuoted(line, binary);
    for (const std::string& arg : args) {
        line += L' ';
        AppendQuoted(line, Wide(arg));
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Inheritable like the pipes' write ends, since bInheritHandles is TRUE below.
    HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    Check(input != INVALID_HANDLE_VALUE, "open NUL");
    HANDLE outFile = INVALID_HANDLE_VALUE;
    if (!options.stdoutFile.empty()) {
        // OPEN_EXISTING: the file must already exist, and it is not truncated.
        outFile = ::CreateFileW(options.stdoutFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
        Check(outFile != INVALID_HANDLE_VALUE, "open stdout file");
    }
    Pipe out;
    Pipe err;

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outFile != INVALID_HANDLE_VALUE ? outFile : out.WriteEnd();
    startup.hStdError = err.WriteEnd();
    PROCESS_INFORMATION process{};
    const std::wstring folder = options.workingDirectory.native();
    const BOOL started = ::CreateProcessW(binary.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                          folder.empty() ? nullptr : folder.c_str(), &startup, &process);
    // Saved because the CloseHandle calls below may change it, then restored so that Check reports
    // why CreateProcessW failed.
    const DWORD startError = ::GetLastError();
    ::CloseHandle(input);
    if (outFile != INVALID_HANDLE_VALUE) ::CloseHandle(outFile);
    // The parent's write ends are closed whether or not the start worked, so each read below ends
    // once the child's copies close; with stdoutFile, the out pipe is still read and ends at once.
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    ::SetLastError(startError);
    Check(started, "CreateProcessW");

    ZuvRun run;
    // One blocking reader per pipe: reading them one after the other could leave the child stuck
    // on a full pipe that nobody reads.
    std::thread readOut([&] { out.ReadAllInto(run.out); });
    err.ReadAllInto(run.err);
    readOut.join();
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The exit code becomes status; signal stays 0 on Windows.
    run.status = static_cast<int>(status);
    return run;
}

}  // namespace zuv::testing
