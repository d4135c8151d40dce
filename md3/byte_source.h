// The bytes of one model, as the readers of models see them: a size and
// copies of the bytes at any position. The readers never see where the bytes
// come from, a file (platform::FileSource) or memory (MemorySource), so that
// one read path serves the programs, the tests and the fuzz targets alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace md3 {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The number of bytes there are.
    virtual std::int64_t size() const = 0;
    // Copies `bytes` bytes at `position` into `destination`. True only when
    // every one of them was there and came; a negative position never does.
    virtual bool readAt(std::int64_t position, void* destination, std::size_t bytes) = 0;
};

// Bytes in memory, which the caller keeps while the source is used.
class MemorySource final : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}

    std::int64_t size() const override { return static_cast<std::int64_t>(size_); }
    bool readAt(std::int64_t position, void* destination, std::size_t bytes) override {
        if (position < 0 || static_cast<std::uint64_t>(position) > size_ ||
            bytes > size_ - static_cast<std::size_t>(position)) {
            return false;
        }
        if (bytes > 0) std::memcpy(destination, data_ + position, bytes);
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
};

// A model file as a tool is handed it: its bytes, when it could be opened
// for reading, or why it could not ("it is a folder").
struct ModelFile {
    ByteSource* bytes = nullptr;
    std::string failure;
};

}  // namespace md3
