// The Windows program as a console or a script starts it: --help and --version go to the output it was
// given, with no window; --unpack-here ends with status 0 once every file is written.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/package_writer.h"
#include "tests/support/test_dir.h"

using zuv::testing::FixturePackage;
using zuv::testing::ReadFileBytes;
using zuv::testing::StoredFile;
using zuv::testing::TestDir;
namespace fs = std::filesystem;

namespace {

// Exit status of the child program plus everything it wrote; stdout and stderr share one pipe, so
// their text arrives mixed in this one string.
struct Ended {
    DWORD status = 0;
    std::string output;
};

// Runs the window's program with `arguments`, its standard output a pipe that this reads to the end.
Ended RunProgram(const std::wstring& arguments) {
    // The pipe's handles are inheritable so the write end can reach the child; the read end is
    // then made non-inheritable, so only the parent holds it.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    EXPECT_TRUE(::CreatePipe(&reading, &writing, &inherited, 0));
    ::SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    // STARTF_USESTDHANDLES makes the child use the handles set here; both output and error go to
    // the pipe's write end, and input is left unset.
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = writing;
    start.hStdError = writing;
    start.hStdInput = nullptr;
    // The program path is quoted, and make_preferred turns its separators into backslashes, so a
    // path with spaces stays one argument.
    std::wstring commandLine = L"\"" + fs::path(ZUV_UNPACKER_PROGRAM).make_preferred().wstring() + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    // bInheritHandles is TRUE; otherwise the write end would not reach the child.
    const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &start, &process);
    ::CloseHandle(writing);
    // On a failed start the test is marked failed and an empty Ended comes back with status 0.
    Ended ended;
    if (!started) {
        ADD_FAILURE() << "cannot start the program: " << ::GetLastError();
        ::CloseHandle(reading);
        return ended;
    }
    // The parent's write end is closed above, so ReadFile ends with a failure or zero bytes once
    // the child's copies close, usually when it exits.
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(reading, buffer, sizeof buffer, &read, nullptr) && read > 0) ended.output.append(buffer, read);
    ::CloseHandle(reading);
    // Waits at most 60 seconds for the exit after the output has ended.
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    ::GetExitCodeProcess(process.hProcess, &ended.status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return ended;
}

TEST(WindowProgram, HelpAndVersionGoToTheOutputItWasGivenWithoutAWindow) {
    const Ended version = RunProgram(L"--version");
    EXPECT_EQ(version.status, 0u);
    EXPECT_EQ(version.output.rfind("zuv-unpacker ", 0), 0u) << version.output;
    EXPECT_TRUE(version.output.ends_with("\r\n")) << version.output;
    // --help is still answered when it follows --unpack-here and a package name.
    const Ended help = RunProgram(L"--unpack-here x.zuv --help");
    EXPECT_EQ(help.status, 0u);
    EXPECT_EQ(help.output.rfind("Usage: zuv-unpacker", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("--unpack-here PACKAGE"), std::string::npos) << help.output;
}

TEST(WindowProgram, UnpackHereEndsWithStatusZeroOnceEveryFileIsWritten) {
    TestDir dir;
    const fs::path package = FixturePackage().Add(StoredFile("readme.txt", "read me")).WriteTo(dir / "data.zuv");
    // The package is unpacked into a folder named after its stem, next to it: data.zuv gives
    // dir/data.
    const Ended ended = RunProgram(L"--unpack-here \"" + package.wstring() + L"\"");
    EXPECT_EQ(ended.status, 0u);
    EXPECT_EQ(ReadFileBytes(dir / "data" / "readme.txt"), "read me");
}

}  // namespace
