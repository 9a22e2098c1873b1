/*
 * Starts zuv as a child process on POSIX systems and records how it ended and what it printed.
 * RunZuv forks and points the child's stdin at /dev/null and its stdout and stderr at pipes, a
 * pseudo-terminal or a given file. The child then execs zuv with the argument list and
 * locale-pinned environment that Command builds. Drain reads both streams to their end before
 * waitpid collects the status, which Finish splits into status and signal. ZuvProcess instead
 * sends both streams into one file and leaves the child running, so a test can signal it, poll
 * HasExited and then collect everything with Wait. Check turns a failed system call into an
 * exception carrying errno's text.
 */
#include "tests/cli/run_zuv.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace zuv::testing {

namespace {

// Called right after a system call that may have failed, so errno still holds that call's reason;
// the message is `what` followed by strerror's text.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Reads both descriptors to their end. A pseudo-terminal's master reports EIO once the child has gone.
void Drain(int outFd, int errFd, ZuvRun& run) {
    // Both streams are read as data arrives rather than one after the other, so a child that fills
    // one pipe while the other is being read cannot block forever; poll waits with no time limit.
    std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
    std::array<std::string*, 2> sinks = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            Check(errno == EINTR, "poll");
            continue;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A closed stream has fd -1, which poll ignores and this loop skips.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            std::array<char, 4096> buffer;
            ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

// The command line and the environment of a run: zuv, after the wrapper if there is one, in C.UTF-8.
struct Command {
    std::vector<std::string> argStrings;
    std::vector<std::string> envStrings;
    // argv and envp point into the strings above, so those vectors must not change after
    // construction and the Command must live until the execve that uses them.
    std::vector<char*> argv;
    std::vector<char*> envp;

    // Built before fork, so the child only has to call chdir, open, dup2 and execve. With a
    // wrapper, argv[0] is its first element, and execve does not search PATH, so it must be a
    // path.
    Command(const std::vector<std::string>& wrapper, const std::vector<std::string>& args) : argStrings(wrapper) {
        argStrings.emplace_back(ZUV_BINARY);
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        for (std::string& arg : argStrings) argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (char** e = environ; *e; ++e) {
            // Every variable that starts with LC_ or LANG is dropped, LANGUAGE included, so the
            // single LC_ALL added below decides the locale: LANG=de_DE.UTF-8 and LC_CTYPE=C go,
            // PATH stays.
            if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) envStrings.emplace_back(*e);
        }
        envStrings.emplace_back("LC_ALL=C.UTF-8");
        for (std::string& e : envStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

// An exit with 3 gives status 3 and signal 0; death by SIGKILL gives status -1 and SIGKILL's
// number.
void Finish(int status, ZuvRun& run) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

ZuvProcess::ZuvProcess(const std::vector<std::string>& args, const std::filesystem::path& workingDirectory,
                       const std::filesystem::path& outputFile)
    : outputFile_(outputFile) {
    Command command({}, args);
    // O_CLOEXEC keeps this descriptor out of other children; dup2 clears the flag on the copies at
    // 1 and 2. Both streams share one open file, so their writes land in the order they are made.
    int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(output >= 0, "open output file");
    pid_t child = fork();
    Check(child >= 0, "fork");
    if (child == 0) {
        // workingDirectory must be set here, because an empty path makes chdir fail; a failed
        // chdir or execve ends the child with 127, which Wait reports as an ordinary exit status
        // of 127.
        if (chdir(workingDirectory.c_str()) != 0) _exit(127);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        execve(command.argv[0], command.argv.data(), command.envp.data());
        _exit(127);
    }
    // From here on, only the child keeps the file open.
    close(output);
    pid_ = child;
}

ZuvProcess::~ZuvProcess() {
    if (pid_ < 0) return;
    // Also reaps a child that HasExited saw end, since WNOWAIT left it waitable.
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

void ZuvProcess::Signal(int signal) { kill(pid_, signal); }

bool ZuvProcess::HasExited() const {
    // Zeroed so that when nothing has ended and WNOHANG returns 0, si_pid stays 0 and the
    // comparison fails; WNOWAIT leaves the status for Wait to collect.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

ZuvRun ZuvProcess::Wait() {
    ZuvRun run;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) Check(errno == EINTR, "waitpid");
    // Cleared so the destructor does not signal a reaped pid that may already belong to another
    // process; Wait is meant to be called once.
    pid_ = -1;
    Finish(status, run);
    // The file was truncated when the process started and is read only after the exit, so nothing
    // is still being written to it.
    std::FILE* file = std::fopen(outputFile_.c_str(), "rb");
    Check(file != nullptr, "open output file");
    std::array<char, 4096> buffer;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) run.out.append(buffer.data(), got);
    std::fclose(file);
    return run;
}

ZuvRun RunZuv(const std::vector<std::string>& args, const ZuvRunOptions& options) {
    Command command(options.wrapper, args);
    std::vector<char*>& argv = command.argv;
    std::vector<char*>& envp = command.envp;

    std::array<int, 2> outPipe{-1, -1};
    int outFile = -1;
    if (options.stdoutFile.empty()) {
        Check(pipe2(outPipe.data(), O_CLOEXEC) == 0, "pipe");
    } else {
        // Opened without O_CREAT or O_TRUNC, so the file must already exist and is written from
        // its start, as a device such as /dev/full needs.
        outFile = open(options.stdoutFile.c_str(), O_WRONLY | O_CLOEXEC);
        Check(outFile >= 0, "open stdout file");
        // Nothing is read from this side; an empty pipe stands in so that Drain sees one end.
        Check(pipe2(outPipe.data(), O_CLOEXEC) == 0, "pipe");
    }
    std::array<int, 2> errEnds{-1, -1};  // [0] read by the test, [1] the child's stderr
    if (options.stderrIsTerminal) {
        Check(openpty(&errEnds[0], &errEnds[1], nullptr, nullptr, nullptr) == 0, "openpty");
        // openpty does not set close-on-exec; without these calls the child would inherit the
        // master and a second slave descriptor besides its stderr.
        fcntl(errEnds[0], F_SETFD, FD_CLOEXEC);
        fcntl(errEnds[1], F_SETFD, FD_CLOEXEC);
    } else {
        Check(pipe2(errEnds.data(), O_CLOEXEC) == 0, "pipe");
    }

    pid_t child = fork();
    Check(child >= 0, "fork");
    if (child == 0) {
        // An empty working directory keeps the test's own. stdin is /dev/null, so a tool that
        // reads it sees end of input at once.
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(127);
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(outFile >= 0 ? outFile : outPipe[1], STDOUT_FILENO);
        dup2(errEnds[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent must drop its write ends; otherwise Drain would never see end of stream, because
    // a pipe stays open while any write end does.
    close(outPipe[1]);
    close(errEnds[1]);
    if (outFile >= 0) close(outFile);

    ZuvRun run;
    // Drained before waitpid, so a child writing more than a pipe holds is not left blocked while
    // the parent waits for it to exit.
    Drain(outPipe[0], errEnds[0], run);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) Check(errno == EINTR, "waitpid");
    Finish(status, run);
    return run;
}

}  // namespace zuv::testing
