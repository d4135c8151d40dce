// The part of the files that is the same on every system: positions, the
// splitting of large transfers and the collecting of output. The system's
// side opens, closes and moves the bytes (platform/posix, platform/windows).
#include "platform/files.h"

#include <algorithm>

namespace platform {
namespace {

// Collected output is handed to the system once this much has gathered.
constexpr std::size_t kOutputChunk = 1 << 16;

// Largest single transfer asked of the system; keeps every request within
// the limits of ssize_t and of the 32-bit counts of Windows.
constexpr std::size_t kMaxTransfer = 1 << 30;

}  // namespace

bool InputFile::seek(std::int64_t position) {
    if (!isOpen() || position < 0) return false;
    position_ = position;
    return true;
}

std::size_t InputFile::read(void* destination, std::size_t bytes) {
    if (!isOpen()) return 0;
    auto* out = static_cast<unsigned char*>(destination);
    std::size_t done = 0;
    // Never reads past the size taken at open.
    while (done < bytes && position_ < size_) {
        std::size_t got = readAt(out + done, std::min(bytes - done, kMaxTransfer));
        if (got == 0) break;
        done += got;
        position_ += static_cast<std::int64_t>(got);
    }
    return done;
}

bool OutputFile::write(const void* source, std::size_t bytes) {
    if (!isOpen() || failed_) return false;
    const auto* in = static_cast<const unsigned char*>(source);
    pending_.insert(pending_.end(), in, in + bytes);
    if (pending_.size() >= kOutputChunk) return flush();
    return true;
}

bool OutputFile::flush() {
    std::size_t done = 0;
    while (!failed_ && done < pending_.size()) {
        std::size_t put = writeSome(pending_.data() + done, std::min(pending_.size() - done, kMaxTransfer));
        if (put == 0) {
            failed_ = true;
        } else {
            done += put;
        }
    }
    pending_.clear();
    return !failed_;
}

}  // namespace platform
