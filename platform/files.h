// Files as byte streams in binary mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A model file opened for reading. Only regular files open: a directory, a
// FIFO or a device counts as a file that cannot be opened, and opening never
// blocks. The size is taken once, at open.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool open(const std::string& path);
    bool isOpen() const;
    // Closes the file if one is open; may be called any number of times.
    void close();

    std::int64_t size() const { return size_; }
    std::int64_t tell() const { return position_; }
    // Moves to an absolute position from the start of the file. A negative
    // position fails; one past the end does not.
    bool seek(std::int64_t position);
    // Reads up to `bytes` bytes at the current position and moves past them.
    // Returns the number read, which is less than asked only at the end of
    // the file or on an error.
    std::size_t read(void* destination, std::size_t bytes);

private:
    // One transfer from the system at the current position, of at most
    // `bytes`; 0 at the end of the file or on an error.
    std::size_t readAt(void* destination, std::size_t bytes);

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

// A side file opened for writing: created, or truncated to length 0. Writes
// are collected and handed to the system in large pieces; a write that the
// system refuses makes every later write and the close report failure.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Never blocks: a name taken by a FIFO without a reader fails to open.
    bool open(const std::string& path);
    bool isOpen() const;
    // True when the bytes were accepted and no earlier write failed.
    bool write(const void* source, std::size_t bytes);
    // Hands over what is still collected and closes the file. True when every
    // byte written since open has reached the file.
    bool close();

private:
    bool flush();
    // One transfer to the system of at most `bytes`; the number taken, 0 on
    // an error.
    std::size_t writeSome(const unsigned char* source, std::size_t bytes);

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool failed_ = false;
    std::vector<unsigned char> pending_;
};

}  // namespace platform
