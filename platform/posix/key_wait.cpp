#include "platform/key_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace platform {
namespace {

// The signals that can end the wait from outside. Their handlers only note
// the signal, so the wait can restore the terminal and then let the signal
// take its usual course.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int kSignalCount = sizeof(kEndingSignals) / sizeof(kEndingSignals[0]);

volatile sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int signal) { caughtSignal = signal; }

// Bytes of one key press arrive together; anything that follows within this
// time belongs to the same key (an escape sequence).
constexpr int kSequenceGapMs = 50;

void drainSequence(int fd) {
    unsigned char buffer[64];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, kSequenceGapMs);
        if (ready <= 0 || !(p.revents & POLLIN)) return;
        if (read(fd, buffer, sizeof buffer) <= 0) return;
    }
}

}  // namespace

void waitForKey() {
    // Every line held is out before the wait.
    flushLines();
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;  // no terminal: nothing to wait for
    termios saved;
    if (tcgetattr(fd, &saved) != 0 || tcgetpgrp(fd) != getpgrp()) {
        // Not a terminal, or not ours to read (a background job would be
        // stopped by the terminal): end the wait at once.
        close(fd);
        return;
    }

    // The ending signals are held back from here on and let in only while
    // the wait sleeps in ppoll, which lets them in and starts to sleep in one
    // step: a signal that comes before the sleep is not lost (it would be
    // between a check of the flag and a read), it ends the sleep at once.
    sigset_t ending;
    sigset_t before;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before);
    sigset_t unblocked = before;
    // A signal that the caller set to be ignored (nohup's SIGHUP) stays
    // ignored: it must not end the wait either.
    struct sigaction previous[kSignalCount];
    bool noted[kSignalCount] = {};
    struct sigaction noting {};
    noting.sa_handler = noteSignal;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = 0;
    caughtSignal = 0;
    for (int i = 0; i < kSignalCount; ++i) {
        if (sigaction(kEndingSignals[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN) continue;
        noted[i] = sigaction(kEndingSignals[i], &noting, nullptr) == 0;
    }
    for (int signal : kEndingSignals) sigdelset(&unblocked, signal);

    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &raw) == 0) {
        while (caughtSignal == 0) {
            pollfd key{fd, POLLIN, 0};
            const int ready = ppoll(&key, 1, nullptr, &unblocked);
            if (ready < 0 && errno == EINTR) continue;  // a signal: the loop's test decides
            if (ready < 0 || (key.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
            unsigned char byte = 0;
            const ssize_t got = read(fd, &byte, 1);
            if (got == 1) {
                drainSequence(fd);
                break;
            }
            if (got == 0 || errno != EINTR) break;
        }
        tcsetattr(fd, TCSANOW, &saved);
    }

    for (int i = 0; i < kSignalCount; ++i) {
        if (noted[i]) sigaction(kEndingSignals[i], &previous[i], nullptr);
    }
    // The mask as it was before the wait; a signal noted is raised again,
    // to take its usual course now that the terminal is restored.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(fd);
    if (caughtSignal != 0) raise(caughtSignal);
}

}  // namespace platform
