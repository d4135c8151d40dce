#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/console_lines.h"

namespace platform {
namespace {

// Hands all of `size` bytes to `fd`. A stream that takes part of them, is
// full (a non-blocking pipe whose reader is slow) or is interrupted by a
// signal is written to again until it has them all; any other refusal drops
// the rest. Returns 0 when every byte was taken, else the error that refused
// the rest (-1 when the system took no bytes and gave no error).
int writeAll(int fd, const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, text, size);
        if (put > 0) {
            text += put;
            size -= static_cast<std::size_t>(put);
        } else if (put == 0) {
            return -1;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace

void writeLines(ConsoleStream stream, const char* lines, std::size_t size) {
    writeAll(stream == ConsoleStream::Out ? STDOUT_FILENO : STDERR_FILENO, lines, size);
}

void prepareStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is taken, which is this one: the ones
        // below it are open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) close(opened);
    }
    signal(SIGPIPE, SIG_IGN);
    // A side file written past a file-size limit is then a failed write: the
    // tool reports it, removes its temporary file and goes on.
    signal(SIGXFSZ, SIG_IGN);
}

bool writeOut(const void* bytes, std::size_t size, std::string& why) {
    flushLines();
    const int error = writeAll(STDOUT_FILENO, static_cast<const char*>(bytes), size);
    if (error == 0) return true;
    why = error < 0 ? "the system took no bytes" : std::strerror(error);
    return false;
}

bool errIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void showProgress(const std::string& text) {
    flushLines();
    // Back to the line's start, the text, then the rest of the line cleared.
    const std::string line = "\r" + text + "\x1b[K";
    writeAll(STDERR_FILENO, line.data(), line.size());
}

}  // namespace platform
