#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// The system's reason for the error `code`, as a user reads it.
std::string systemReason(int code) {
    if (code == ENAMETOOLONG) return "the path is too long";
    return std::strerror(code);
}

constexpr const char* kNoSuchName = "no file can have this name";

// Opens `path` for reading with `flags` besides O_RDONLY and O_CLOEXEC: the
// descriptor, or -1 with `failure` saying why.
int openForReading(const std::string& path, int flags, std::string& failure) {
    if (!isNameable(path)) {
        failure = kNoSuchName;
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) failure = systemReason(errno);
    return fd;
}

}  // namespace

std::size_t longestPath() { return PATH_MAX - 1; }

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path) {
    close();
    failure_.clear();
    // O_NONBLOCK keeps the open of a FIFO without a writer from blocking; the
    // regular-file check then turns every other kind of entry away.
    const int fd = openForReading(path, O_NONBLOCK, failure_);
    if (fd < 0) return false;
    struct stat st;
    const bool looked = fstat(fd, &st) == 0;
    if (!looked || !S_ISREG(st.st_mode)) {
        failure_ = !looked               ? systemReason(errno)
                   : S_ISDIR(st.st_mode) ? "it is a folder"
                                         : "it is a FIFO or device, not a file";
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

bool OutputFile::replaceable(const std::string& path) {
    keptMode_ = -1;
    keptGroup_ = -1;
    if (!isNameable(path)) {
        noteFailure(kNoSuchName);
        return false;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        noteFailure(systemReason(errno));
        return false;
    }
    // A link is replaced, whatever it points at. Any other entry that is not
    // a file (a directory, a FIFO, a device) is left alone, and so is a file
    // that its owner may not write: read-only for every user, root included,
    // as a read-only file is on Windows.
    if (S_ISLNK(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) {
        noteFailure(S_ISDIR(st.st_mode) ? "a folder is in the way" : "a FIFO or device is in the way");
        return false;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        noteFailure("read-only");
        return false;
    }
    keptMode_ = static_cast<long>(st.st_mode & 0777);
    keptGroup_ = static_cast<long>(st.st_gid);
    return true;
}

// Gives the new file at `fd` the permission bits and group of the side file
// it replaces, each only where it has others: one look at the file, where
// setting both every time would be two calls.
void OutputFile::keepModeAndGroup(int fd) const {
    struct stat st;
    const bool looked = fstat(fd, &st) == 0;
    // Where this process may not give the file that group (it is no member of
    // it), the file keeps the one it was made with.
    if (!looked || static_cast<long>(st.st_gid) != keptGroup_) {
        if (fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(keptGroup_)) != 0) {
            // The group the folder gave it stays.
        }
    }
    if (!looked || static_cast<long>(st.st_mode & 0777) != keptMode_) {
        if (fchmod(fd, static_cast<mode_t>(keptMode_)) != 0) {
            // The mode it was made with stays.
        }
    }
}

// Taken once: the tools never fork, and asking costs a system call for every
// side file.
unsigned long OutputFile::processId() {
    static const unsigned long id = static_cast<unsigned long>(getpid());
    return id;
}

bool OutputFile::createTemporary() {
    // O_EXCL: a fresh file, never one that a link of that name points at,
    // nor one that another run made.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temporary_ = nextTemporaryName();
        const int fd = ::open(temporary_.c_str(), kFlags, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            noteFailure(systemReason(errno));
            break;
        }
        if (keptMode_ >= 0) keepModeAndGroup(fd);
        fd_ = fd;
        return true;
    }
    noteFailure("no free name for its temporary file");
    temporary_.clear();
    return false;
}

PathKind pathKind(const std::string& path) {
    if (!isNameable(path)) return PathKind::Nothing;  // no entry can have that name
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PathKind::Nothing;
        return errno == ENAMETOOLONG ? PathKind::NameTooLong : PathKind::Unknown;
    }
    if (S_ISLNK(st.st_mode)) return PathKind::Link;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Device;
}

bool OutputFile::isOpen() const { return fd_ >= 0; }

std::size_t OutputFile::writeSome(const unsigned char* source, std::size_t bytes) {
    for (;;) {
        ssize_t put = ::write(fd_, source, bytes);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) noteFailure(put < 0 ? systemReason(errno) : "the system took no bytes");
        return put > 0 ? static_cast<std::size_t>(put) : 0;
    }
}

bool OutputFile::closeHandle() {
    const bool ok = ::close(fd_) == 0;
    if (!ok) noteFailure(systemReason(errno));
    fd_ = -1;
    return ok;
}

void OutputFile::removeTemporary() { unlink(temporary_.c_str()); }

bool OutputFile::replaceTarget() {
    if (rename(temporary_.c_str(), path_.c_str()) == 0) return true;
    noteFailure(systemReason(errno));
    return false;
}

namespace {

// Reads up to `size` bytes at the start of `fd` into `into`; the number read.
// A file gives less only at its end, so a read that gives less is the last.
std::size_t readStart(int fd, unsigned char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = pread(fd, into, size, 0);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

}  // namespace

SideFileContent readSideFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    SideFileContent content;
    if (!isNameable(path)) return content;  // no entry can have that name
    // O_NOFOLLOW: the entry itself; O_NONBLOCK: a FIFO without a writer does
    // not block the open (nor a read of one with a writer).
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), kFlags | O_NOFOLLOW);
    content.kind = PathKind::File;
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            content.kind = PathKind::Nothing;
            return content;
        }
        if (error == ENAMETOOLONG) {
            content.kind = PathKind::NameTooLong;
            return content;
        }
        // A link, or an entry that cannot be opened: a look at the entry
        // tells which. A link is opened through.
        content.kind = pathKind(path);
        if (content.kind == PathKind::File) content.failure = systemReason(error);
        if (content.kind != PathKind::Link || (fd = ::open(path.c_str(), kFlags)) < 0) return content;
    }
    // One byte more than the side file should hold: a file that holds it
    // ends there. A pipe, a FIFO or a terminal refuses a read at a position,
    // and a folder any read.
    std::vector<unsigned char> present(bytes.size() + 1);
    const std::size_t got = readStart(fd, present.data(), present.size());
    if (got == bytes.size() && (bytes.empty() || std::memcmp(present.data(), bytes.data(), bytes.size()) == 0)) {
        content.readable = true;
        content.holds = true;
    } else {
        // Not the bytes: what was opened tells whether it is a file at all.
        struct stat st;
        if (fstat(fd, &st) != 0) {
            if (content.kind == PathKind::File) content.failure = systemReason(errno);
        } else if (S_ISREG(st.st_mode)) {
            content.readable = true;
        } else if (content.kind == PathKind::File) {
            content.kind = S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Device;
        }
    }
    ::close(fd);
    return content;
}

Removal removeEntry(const std::string& path, std::string& failure) {
    if (!isNameable(path)) {
        failure = kNoSuchName;
        return Removal::Refused;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Removal::Gone;
        failure = systemReason(errno);
        return Removal::Refused;
    }
    if (S_ISDIR(st.st_mode)) {
        failure = "it is a folder";
        return Removal::Refused;
    }
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        failure = "read-only";
        return Removal::Refused;
    }
    // unlink takes the name alone: a link goes, what it leads to stays; a
    // folder put at the name meanwhile is refused (EISDIR).
    if (unlink(path.c_str()) == 0) return Removal::Removed;
    if (errno == ENOENT) return Removal::Gone;
    failure = systemReason(errno);
    return Removal::Refused;
}

bool identityOf(const std::string& path, FileIdentity& identity) {
    if (!isNameable(path)) return false;
    struct stat st;
    if (stat(path.empty() ? "." : path.c_str(), &st) != 0) return false;
    identity.volume = static_cast<std::uint64_t>(st.st_dev);
    identity.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool nameTheSystemUses(const std::string& path, std::string& name, std::string& why) {
    if (!isNameable(path)) {
        why = kNoSuchName;
        return false;
    }
    name = path;
    return true;
}

ByteStream::~ByteStream() { close(); }

void ByteStream::close() {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    owned_ = false;
}

void ByteStream::openStandardInput() {
    close();
    failure_.clear();
    fd_ = STDIN_FILENO;
}

bool ByteStream::open(const std::string& path) {
    close();
    failure_.clear();
    const int fd = openForReading(path, 0, failure_);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        failure_ = "it is a folder";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    owned_ = true;
    return true;
}

std::size_t ByteStream::read(void* destination, std::size_t bytes) {
    if (fd_ < 0 || bytes == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, destination, bytes);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Standard input left non-blocking by whoever shares it: wait
            // until it has more.
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        failure_ = systemReason(errno);
        return 0;
    }
}

}  // namespace platform
