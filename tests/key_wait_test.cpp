// The key wait under a pseudo-terminal that the test creates and makes the
// tool's controlling terminal, with standard input redirected elsewhere.
//
// A Windows build runs under wine, which gives a program a console only
// through a terminal on standard input; there standard input stays on the
// terminal, and the console that wine makes of it is what the wait reads.
// That console leaves the terminal's interrupt character on, so Ctrl+C
// reaches the program as a control event, which the wait takes as the key.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "tests/wait_limit.h"

namespace md3test {
namespace {

using Clock = std::chrono::steady_clock;

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What /proc tells of a process that has not been waited for yet: whether it
// sleeps (state S: blocked in a call until something comes) or has ended
// (state Z), and whether `signal` is pending for it (sent, and not yet taken
// by the process).
struct ProcessLook {
    bool asleep = false;
    bool ended = true;  // or cannot be looked at
    bool pending = false;
};

ProcessLook lookAt(pid_t pid, int signal) {
    ProcessLook look;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("State:", 0) == 0) {
            const std::size_t at = line.find_first_not_of(" \t", 6);
            const char state = at != std::string::npos ? line[at] : 'Z';
            look.asleep = state == 'S';
            look.ended = state == 'Z' || state == 'X';
        }
        // The signals pending for its main thread and for the process as a
        // whole, as masks in hexadecimal, signal n at bit n - 1.
        if (signal != 0 && (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)) {
            const unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
            look.pending = look.pending || ((mask >> (signal - 1)) & 1) != 0;
        }
    }
    return look;
}

struct WaitOutcome {
    bool waitedForKey = false;  // it switched the terminal and went on to wait for a key
    bool exitedByItself = false;
    int endingSignal = 0;  // the signal that ended it, if one did
    int exitCode = -1;
    std::string out;
    bool settingsRestored = false;
    std::string leftForShell;  // bytes still unread on the terminal afterwards
};

// Starts attachgen on a terminal, waits until it waits for a key, then types
// `keyBytes`, or sends it `signal` instead when that is not 0. With `ignored`,
// attachgen starts with that signal ignored, is sent it first, and must go on
// waiting for the key.
WaitOutcome pressKey(const std::string& keyBytes, int signal = 0, int ignored = 0) {
    WaitOutcome outcome;
    TempFolder folder;  // no models: the tool goes straight to the key wait

    int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    std::string slaveName = ptsname(master);
    int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    termios before;
    EXPECT_EQ(tcgetattr(slave, &before), 0);

    int outPipe[2];
    EXPECT_EQ(pipe(outPipe), 0);
    std::vector<std::string> command = toolCommand("attachgen");
    const bool native = isNativeTool("attachgen");
    pid_t child = fork();
    if (child == 0) {
        setsid();
        int tty = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
        if (tty < 0) _exit(125);
        close(outPipe[0]);
        close(master);
        if (ignored != 0) ::signal(ignored, SIG_IGN);  // kept across exec, as nohup does
        // Natively, standard input goes elsewhere: the wait must read the
        // terminal itself. Wine gives a program a console only when standard
        // input is a terminal.
        execInFolder(command, folder.path(), outPipe[1], outPipe[1], native ? -1 : tty);
    }
    close(outPipe[1]);

    // Takes what the tool has printed, waiting up to `milliseconds` for it;
    // false when nothing came.
    bool outputClosed = false;
    auto collectOutput = [&](int milliseconds) {
        pollfd p{outPipe[0], POLLIN, 0};
        if (outputClosed || poll(&p, 1, milliseconds) <= 0) {
            if (outputClosed) poll(nullptr, 0, milliseconds);
            return false;
        }
        char buffer[256];
        ssize_t got = read(outPipe[0], buffer, sizeof buffer);
        if (got <= 0) {
            outputClosed = got == 0 || errno != EINTR;
            return false;
        }
        outcome.out.append(buffer, static_cast<std::size_t>(got));
        return true;
    };
    // True once the tool has ended (its status is then in `status`).
    int status = 0;
    bool ended = false;
    auto endedNow = [&] {
        if (!ended) ended = waitpid(child, &status, WNOHANG) == child;
        return ended;
    };

    // Wait until the terminal has been switched for the wait and the tool's
    // line is out (under wine the switch comes from wine's console, before
    // the tool has started), or the tool has ended without.
    auto deadline = waitDeadline();
    bool switched = false;
    const auto stillSwitched = [&] {
        termios now;
        return tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON);
    };
    while (Clock::now() < deadline && !(switched && outcome.out.find('\n') != std::string::npos) && !endedNow()) {
        switched = stillSwitched();
        collectOutput(10);
    }
    // Then until it waits for the key, and again once it has taken a signal
    // `sent` (no longer pending). Natively the tool switches the terminal
    // just before it sleeps in that wait, so asleep with the terminal still
    // switched it waits; one that ends instead has ended, and is not asleep.
    // A Windows program's wait cannot be seen from here: it is looked for a
    // moment after the line, when a program that ends instead of waiting has
    // ended on a quiet machine (on a busy one it may not have yet, and the
    // check passes: a slow machine fails no program that waits).
    const auto waitsForKey = [&](int sent) {
        if (!native) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return !endedNow();
        }
        ProcessLook look = lookAt(child, sent);
        while (!look.ended && (look.pending || !look.asleep) && Clock::now() < deadline) {
            collectOutput(10);
            look = lookAt(child, sent);
        }
        return !look.ended && look.asleep && !look.pending && stillSwitched();
    };
    deadline = waitDeadline();
    outcome.waitedForKey = switched && !ended && waitsForKey(0);

    if (ignored != 0 && !ended) {
        kill(child, ignored);
        deadline = waitDeadline();
        outcome.waitedForKey = outcome.waitedForKey && waitsForKey(ignored);
    }
    if (signal != 0) {
        if (!endedNow()) kill(child, signal);
    } else {
        EXPECT_EQ(write(master, keyBytes.data(), keyBytes.size()), static_cast<ssize_t>(keyBytes.size()));
    }

    // Collect the output and the exit, or give up and kill it.
    deadline = waitDeadline();
    while (!endedNow() && Clock::now() < deadline) collectOutput(20);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    while (collectOutput(0)) {
    }
    close(outPipe[0]);
    outcome.out = withoutCarriageReturns(outcome.out);
    outcome.exitedByItself = ended && WIFEXITED(status);
    outcome.endingSignal = ended && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    // Under wine the terminal belongs to wine's console process, which puts
    // it back when it ends, a moment after the tool.
    termios after;
    deadline = native ? Clock::now() : waitDeadline();
    for (;;) {
        EXPECT_EQ(tcgetattr(slave, &after), 0);
        outcome.settingsRestored = sameSettings(before, after);
        if (outcome.settingsRestored || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Whatever the tool left unread would reach the next program on the
    // terminal: look at it without waiting.
    termios peek = after;
    peek.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &peek);
    char rest[64];
    ssize_t got = read(slave, rest, sizeof rest);
    if (got > 0) outcome.leftForShell.assign(rest, static_cast<std::size_t>(got));

    close(slave);
    close(master);
    return outcome;
}

TEST(KeyWait, WaitsForOneKeyOnTheTerminalAndRestoresIt) {
    struct Case {
        const char* title;
        std::string bytes;
    };
    const Case cases[] = {
        {"Ctrl+C is an ordinary key", "\x03"},
        {"a letter", "q"},
        {"a cursor key is consumed whole", "\x1b[A"},
        {"a function key is consumed whole", "\x1b[15~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        WaitOutcome outcome = pressKey(c.bytes);
        EXPECT_TRUE(outcome.waitedForKey);
        EXPECT_TRUE(outcome.exitedByItself);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, "No Files Found\n");
        EXPECT_TRUE(outcome.settingsRestored);
        EXPECT_EQ(outcome.leftForShell, "");
    }
}

TEST(KeyWait, TerminalIsRestoredWhenASignalEndsTheWait) {
    if (!isNativeTool("attachgen")) GTEST_SKIP() << "the terminal key wait is tested on the native build";
    WaitOutcome outcome = pressKey("", SIGTERM);
    EXPECT_TRUE(outcome.waitedForKey);
    EXPECT_EQ(outcome.endingSignal, SIGTERM);  // the signal still takes its course
    EXPECT_TRUE(outcome.settingsRestored);
}

TEST(KeyWait, ASignalTheCallerIgnoresDoesNotEndTheWait) {
    if (!isNativeTool("attachgen")) GTEST_SKIP() << "the terminal key wait is tested on the native build";
    WaitOutcome outcome = pressKey("q", 0, SIGHUP);
    EXPECT_TRUE(outcome.waitedForKey);  // still waiting after the SIGHUP
    EXPECT_TRUE(outcome.exitedByItself);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(outcome.settingsRestored);
}

}  // namespace
}  // namespace md3test
