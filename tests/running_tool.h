// A tool that runs while a test goes on (a watch): started as runTool starts
// one, in a new session without a controlling terminal, its lines read as
// they come, so that the test waits for the line it means, acts, and waits
// again. The lines of a Windows program have their backslashes turned into
// slashes (withSlashes), so that a path reads as the POSIX build prints it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tool_runner.h"

namespace md3test {

// Why the watch of `tool` cannot be tested here, or "" when it can: under
// qemu-user a 32-bit program of several threads stopped by a signal fails
// inside the C library (a thread joined reports a deadlock, or a fault)
// where the native and the Windows builds end cleanly.
std::string watchNotTestedWhy(const std::string& tool);

class RunningTool {
public:
    // Starts `tool` in `folder` with `arguments`.
    RunningTool(const std::string& tool, const std::string& folder, const std::vector<std::string>& arguments);
    // Ends the tool (SIGKILL) if it still runs.
    ~RunningTool();
    RunningTool(const RunningTool&) = delete;
    RunningTool& operator=(const RunningTool&) = delete;

    // Reads its output until a line of standard output or standard error
    // meets `wanted`, looking at each line once: those after the line that
    // ended the last wait, in the order they came on each stream. False
    // when the tool ends or the wait's limit passes first.
    bool waitFor(const std::function<bool(const std::string& line)>& wanted);
    // Waits for a line equal to `line`, or that holds it.
    bool waitForLine(const std::string& line);
    bool waitForText(const std::string& text);

    // Sends `signal` to the tool and reads its output until it ends
    // (SIGKILL at the wait's limit): everything it printed from its start,
    // and how it ended.
    ToolRun stop(int signal);

    // Every line of standard output, and of standard error, read so far.
    const std::vector<std::string>& outLines() const { return lines_[0]; }
    const std::vector<std::string>& errLines() const { return lines_[1]; }
    // Every line read so far, standard output's then standard error's: for
    // a failure's message.
    std::string transcript() const;
    // How many lines of both streams equal `line`.
    int count(const std::string& line) const;

    // The signal that asks the tool to stop as Ctrl+C would: SIGTERM for the
    // native build, SIGINT for another (wine hands it to a Windows program
    // as Ctrl+C, and ends it at once on SIGTERM).
    int stopSignal() const { return stopSignal_; }

private:
    // Reads what has come, for at most until the deadline: false when both
    // streams are closed.
    bool readSome(int waitMs);

    pid_t child_ = -1;
    bool slashes_ = false;
    int stopSignal_ = 0;
    int fds_[2] = {-1, -1};
    std::string partial_[2];
    std::vector<std::string> lines_[2];
    std::size_t seen_[2] = {0, 0};
};

}  // namespace md3test
