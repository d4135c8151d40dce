#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {
namespace {

// Collected output is handed to the system once this much has gathered.
constexpr std::size_t kOutputChunk = 1 << 16;

// Largest single transfer asked of the system; keeps every request within
// the limits of ssize_t and of the kernel.
constexpr std::size_t kMaxTransfer = 1 << 30;

}  // namespace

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

bool InputFile::seek(std::int64_t position) {
    if (fd_ < 0 || position < 0) return false;
    position_ = position;
    return true;
}

std::size_t InputFile::read(void* destination, std::size_t bytes) {
    if (fd_ < 0) return 0;
    auto* out = static_cast<unsigned char*>(destination);
    std::size_t done = 0;
    while (done < bytes) {
        if (position_ >= size_) break;  // never reads past the size taken at open
        std::size_t want = bytes - done;
        if (want > kMaxTransfer) want = kMaxTransfer;
        ssize_t got = pread(fd_, out + done, want, static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
        position_ += got;
    }
    return done;
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::string& path) {
    close();
    // O_NONBLOCK: a FIFO without a reader fails at once instead of hanging.
    // The flag stays set: it changes nothing for a regular file, and a FIFO
    // or device that is not ready is waited for in flush(). Clearing it would
    // cost two more system calls for every file written.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    fd_ = fd;
    failed_ = false;
    pending_.clear();
    return true;
}

bool OutputFile::write(const void* source, std::size_t bytes) {
    if (fd_ < 0 || failed_) return false;
    const auto* in = static_cast<const unsigned char*>(source);
    pending_.insert(pending_.end(), in, in + bytes);
    if (pending_.size() >= kOutputChunk) return flush();
    return true;
}

bool OutputFile::flush() {
    std::size_t done = 0;
    while (!failed_ && done < pending_.size()) {
        std::size_t want = pending_.size() - done;
        if (want > kMaxTransfer) want = kMaxTransfer;
        ssize_t put = ::write(fd_, pending_.data() + done, want);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd_, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) failed_ = true;
            continue;
        }
        if (put <= 0) failed_ = true;
        else done += static_cast<std::size_t>(put);
    }
    pending_.clear();
    return !failed_;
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
