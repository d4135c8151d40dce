/*
 * Serves reads at absolute positions, from a buffer filled at open or straight from the file, as
 * the size decides in open.
 */
#include "platform/file_source.h"

#include <cstring>
#include <new>

namespace platform {

bool FileSource::open(const std::string& path) {
    close();
    if (!file_.open(path)) return false;
    const std::int64_t size = file_.size();
    if (size <= 0 || size > readWholeLimit_) return true;
    const auto bytes = static_cast<std::size_t>(size);
    if (bytes > capacity_) {
        whole_.reset(new (std::nothrow) unsigned char[bytes]);
        // Zero after a failed allocation makes the next small file try for a buffer again.
        capacity_ = whole_ ? bytes : 0;
    }
    // Without a buffer the file is read where it is asked.
    if (whole_ && file_.seek(0)) {
        held_ = file_.read(whole_.get(), bytes);
        inMemory_ = true;
    }
    return true;
}

void FileSource::close() {
    file_.close();
    held_ = 0;
    inMemory_ = false;
}

bool FileSource::readAt(std::int64_t position, void* destination, std::size_t bytes) {
    if (!file_.isOpen() || position < 0) return false;
    if (!inMemory_) return file_.seek(position) && file_.read(destination, bytes) == bytes;
    // Subtracting after the first test cannot wrap, as position + bytes could: with 100 bytes
    // held, position 90 allows 10 and position 100 none.
    if (static_cast<std::uint64_t>(position) > held_ || bytes > held_ - static_cast<std::size_t>(position))
        return false;
    if (bytes > 0) std::memcpy(destination, whole_.get() + position, bytes);
    return true;
}

}  // namespace platform
