#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path) {
    close();
    // O_NONBLOCK keeps the open of a FIFO without a writer from blocking; the
    // regular-file check then turns every other kind of entry away.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::int64_t>(st.st_size);
    position_ = 0;
    return true;
}

bool InputFile::isOpen() const { return fd_ >= 0; }

void InputFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    size_ = 0;
    position_ = 0;
}

std::size_t InputFile::readAt(void* destination, std::size_t bytes) {
    for (;;) {
        ssize_t got = pread(fd_, destination, bytes, static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::string& path) {
    close();
    // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging.
    // The flag stays set: it changes nothing for a regular file, and a FIFO
    // or device that is not ready is waited for in writeSome(). Clearing it would
    // cost two more system calls for every file written.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    fd_ = fd;
    failed_ = false;
    pending_.clear();
    return true;
}

bool OutputFile::isOpen() const { return fd_ >= 0; }

std::size_t OutputFile::writeSome(const unsigned char* source, std::size_t bytes) {
    for (;;) {
        ssize_t put = ::write(fd_, source, bytes);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The output stays non-blocking (see open): wait until a FIFO's
            // reader takes more.
            pollfd ready{fd_, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) return 0;
            continue;
        }
        return put > 0 ? static_cast<std::size_t>(put) : 0;
    }
}

bool OutputFile::close() {
    if (fd_ < 0) return false;
    bool ok = flush();
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    failed_ = false;
    return ok;
}

}  // namespace platform
