/*
 * Runs a tool as a child process with a pipe on each of its two output streams, and turns the
 * bytes that arrive into lines. Index 0 is standard output and 1 standard error throughout.
 * readSome() does all the reading; waitFor() and stop() call it repeatedly against a deadline, and
 * seen_ remembers how far waits have looked. stop() reaps the child and clears child_, so a later
 * stop() returns an empty run and the destructor has no process left to kill.
 */
#include "tests/running_tool.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "tests/wait_limit.h"

namespace md3test {

std::string watchNotTestedWhy(const std::string& tool) {
    if (!runsUnderEmulator(tool)) return "";
    return "under qemu-user a 32-bit program of several threads stopped by a signal fails inside the C library; "
           "the watch is tested on the native and the Windows builds";
}

RunningTool::RunningTool(const std::string& tool, const std::string& folder, const std::vector<std::string>& arguments)
    : slashes_(!isNativeTool(tool)), stopSignal_(isNativeTool(tool) ? SIGTERM : SIGINT) {
    std::vector<std::string> command = toolCommand(tool);
    // The child runs in another folder, so a relative path is resolved here, against the test's
    // own. A bare command name is left as it is.
    if (command[0].find('/') != std::string::npos) command[0] = std::filesystem::absolute(command[0]).string();
    command.insert(command.end(), arguments.begin(), arguments.end());
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
        setsid();
        close(out[0]);
        close(err[0]);
        execInFolder(command, folder, out[1], err[1]);
    }
    // The parent must give up its write ends: while it held one, read() would never report the end
    // of that stream.
    close(out[1]);
    close(err[1]);
    fds_[0] = out[0];
    fds_[1] = err[0];
}

RunningTool::~RunningTool() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        int status = 0;
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (int fd : fds_) {
        if (fd >= 0) close(fd);
    }
}

bool RunningTool::readSome(int waitMs) {
    // poll() skips a negative descriptor and leaves its revents at 0, so a closed stream needs no
    // special case.
    pollfd ready[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
    if (fds_[0] < 0 && fds_[1] < 0) return false;
    const int woken = poll(ready, 2, waitMs);
    // An interrupted poll() leaves revents at 0, so nothing is read and the caller tries again. A
    // timeout also returns true, which is why callers check the deadline themselves.
    if (woken < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2; ++i) {
        if (fds_[i] < 0 || ready[i].revents == 0) continue;
        char buffer[65536];
        const ssize_t got = read(fds_[i], buffer, sizeof buffer);
        if (got > 0) {
            partial_[i].append(buffer, static_cast<std::size_t>(got));
            std::size_t end;
            // Only whole lines move on: "a\nb" yields "a" and keeps "b" until its newline comes.
            while ((end = partial_[i].find('\n')) != std::string::npos) {
                std::string line = partial_[i].substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (slashes_) line = withSlashes(std::move(line));
                lines_[i].push_back(std::move(line));
                partial_[i].erase(0, end + 1);
            }
        } else if (got == 0 || errno != EINTR) {
            close(fds_[i]);
            fds_[i] = -1;
        }
    }
    return fds_[0] >= 0 || fds_[1] >= 0;
}

bool RunningTool::waitFor(const std::function<bool(const std::string& line)>& wanted) {
    const auto deadline = waitDeadline();
    for (;;) {
        for (int i = 0; i < 2; ++i) {
            for (; seen_[i] < lines_[i].size(); ++seen_[i]) {
                if (wanted(lines_[i][seen_[i]])) {
                    // Steps past the match before returning, so the next wait starts at the
                    // following line.
                    ++seen_[i];
                    return true;
                }
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // No line is missed at the end: a read that brings bytes leaves its stream open, so
        // readSome() returns true and the loop looks at them first.
        if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
    }
}

bool RunningTool::waitForLine(const std::string& line) {
    return waitFor([&line](const std::string& got) { return got == line; });
}

bool RunningTool::waitForText(const std::string& text) {
    return waitFor([&text](const std::string& got) { return got.find(text) != std::string::npos; });
}

ToolRun RunningTool::stop(int signal) {
    ToolRun run;
    if (child_ <= 0) return run;
    kill(child_, signal);
    const auto deadline = waitDeadline();
    bool killed = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child_, SIGKILL);
            killed = true;
            break;
        }
        if (!readSome(static_cast<int>(left.count()))) break;
    }
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    // The process id may be reused once reaped, so the destructor must not signal it.
    child_ = -1;
    run.exited = !killed && WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string* texts[2] = {&run.out, &run.err};
    // Text after the last newline never became a line, so it is added here without one.
    for (int i = 0; i < 2; ++i) {
        for (const std::string& line : lines_[i]) *texts[i] += line + "\n";
        *texts[i] += partial_[i];
    }
    return run;
}

std::string RunningTool::transcript() const {
    std::string text;
    for (const auto& lines : lines_) {
        for (const std::string& line : lines) text += line + "\n";
    }
    return text;
}

int RunningTool::count(const std::string& line) const {
    int found = 0;
    for (const auto& lines : lines_) {
        for (const std::string& got : lines) found += got == line ? 1 : 0;
    }
    return found;
}

}  // namespace md3test
