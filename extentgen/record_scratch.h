// Working storage for the loader: blocks of records as read from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace extentgen {

// Room for one block of records read from a model file, reused from one block
// to the next and released with its owner.
//
// Two costs of a plain, zero-filled array that is released after every block
// are avoided, both measured on the benchmark corpus (bench/run):
// - Zero-filling. Every record is read over by the file read that follows
//   (the decoded vertices: by their decoding, from records read into the
//   same memory), and a read that comes up short fails the whole load, so
//   the zeros would never be seen; filling them costs a pass over memory as
//   large as the block.
// - Fresh memory. A block released and reserved again for the next surface or
//   model comes back as new pages that the system must map and clear once
//   more. Kept storage grows to the largest block seen and is then reused;
//   it grows by realloc, which for large blocks remaps the pages already in
//   use instead of asking for all of them anew.
// The records are held as raw bytes and copied out whole, one at a time, so
// no record is ever touched before the file (or the decoding) has filled it.
template <typename T>
class RecordScratch {
public:
    using value_type = T;

    // Makes room for `count` records whose content is unspecified until the
    // caller fills them. False, with the scratch empty, when that much memory
    // cannot be had.
    bool resize(std::int64_t count) {
        size_ = 0;
        if (count <= 0) return true;
        if (static_cast<std::uint64_t>(count) > kMaxRecords) return false;
        const std::size_t wanted = static_cast<std::size_t>(count);
        if (wanted > capacity_) {
            // The old content is not needed, but realloc keeps the pages.
            void* grown = std::realloc(storage_.get(), wanted * sizeof(T));
            if (grown == nullptr) {
                release();
                return false;
            }
            storage_.release();
            storage_.reset(static_cast<unsigned char*>(grown));
            capacity_ = wanted;
        }
        size_ = wanted;
        return true;
    }

    std::size_t size() const { return size_; }
    void* data() { return storage_.get(); }
    const void* data() const { return storage_.get(); }

    // The bytes of record i, and record i copied out whole.
    const unsigned char* record(std::size_t i) const { return storage_.get() + i * sizeof(T); }
    T operator[](std::size_t i) const {
        T copy;
        std::memcpy(&copy, record(i), sizeof(T));
        return copy;
    }

    // Forgets the records and gives the memory back.
    void release() {
        storage_.reset();
        capacity_ = 0;
        size_ = 0;
    }

private:
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    static constexpr std::uint64_t kMaxRecords = static_cast<std::size_t>(-1) / sizeof(T);

    std::unique_ptr<unsigned char, Free> storage_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace extentgen
