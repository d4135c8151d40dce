// The part of the files that is the same on every system: positions, the
// splitting of large transfers and the collecting of output. The system's
// side opens, closes and moves the bytes (platform/posix, platform/windows).
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>

#include "platform/unicode.h"

namespace platform {
namespace {

// Collected output is handed to the system once this much has gathered.
constexpr std::size_t kOutputChunk = 1 << 16;

// Largest single transfer asked of the system; keeps every request within
// the limits of ssize_t and of the 32-bit counts of Windows.
constexpr std::size_t kMaxTransfer = 1 << 30;

// Whether `c` separates the folders of a path: '/', and on Windows '\\'.
#ifdef _WIN32
constexpr bool kBackslashSeparates = true;
#else
constexpr bool kBackslashSeparates = false;
#endif
bool separates(char c) { return c == '/' || (kBackslashSeparates && c == '\\'); }

// The longest part of a side file's name that its temporary name keeps: with
// the dot before it and the process number (20 digits at most), the random
// bits and ".tmp" around it, 235 bytes, within a folder entry's usual limit
// of 255.
constexpr std::size_t kMaxTemporaryBase = 200;

// The longest extension (its dot included) that a temporary name keeps whole
// when it shortens the name before it: ".bounds", ".tag" and ".html", which
// tell a leftover of a killed run for what it is, with room to spare.
constexpr std::size_t kMaxKeptExtension = 16;

// The seed of the random bits in temporary names: from the system's random
// source where it has one, mixed with the clock and an address of this
// process, so that two processes differ even without it.
std::uint64_t temporarySeed() {
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                         static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&seed));
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // No random source: the clock and the address stand alone.
    }
    return seed;
}

// Random bits for the next temporary name. Each thread has a generator of its
// own, so threads that write side files at once never share its state.
std::uint32_t uniqueBits() {
    thread_local std::mt19937 generator = [] {
        const std::uint64_t seed = temporarySeed();
        std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
        return std::mt19937(sequence);
    }();
    return static_cast<std::uint32_t>(generator());
}

}  // namespace

bool isNameable(const std::string& path) { return path.find('\0') == std::string::npos; }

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

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path) {
    discard();
    failure_.clear();
    if (!replaceable(path)) return false;
    path_ = path;
    if (!createTemporary()) {
        forget();
        return false;
    }
    failed_ = false;
    pending_.clear();
    return true;
}

bool OutputFile::close() {
    if (!isOpen()) return false;
    bool ok = flush();
    ok = closeHandle() && ok;
    ok = ok && replaceTarget();
    if (!ok) removeTemporary();
    forget();
    return ok;
}

void OutputFile::discard() {
    if (!isOpen()) return;
    closeHandle();
    removeTemporary();
    forget();
}

void OutputFile::forget() {
    temporary_.clear();
    path_.clear();
    pending_.clear();
    failed_ = false;
}

bool OutputFile::write(const void* source, std::size_t bytes) {
    if (!isOpen() || failed_) return false;
    const auto* in = static_cast<const unsigned char*>(source);
    // Small writes are collected; a large one goes to the system as it is,
    // so that it is never held twice.
    if (pending_.size() + bytes < kOutputChunk) {
        pending_.insert(pending_.end(), in, in + bytes);
        return true;
    }
    return flush() && hand(in, bytes);
}

bool OutputFile::hand(const unsigned char* source, std::size_t bytes) {
    std::size_t done = 0;
    while (!failed_ && done < bytes) {
        const std::size_t put = writeSome(source + done, std::min(bytes - done, kMaxTransfer));
        if (put == 0) {
            failed_ = true;
        } else {
            done += put;
        }
    }
    return !failed_;
}

bool OutputFile::flush() {
    hand(pending_.data(), pending_.size());
    pending_.clear();
    return !failed_;
}

std::string temporaryNameFor(const std::string& path, unsigned long processId, std::uint32_t unique) {
    // One pass back from the end of the path to the start of its last part
    // finds that part's last dot on the way.
    std::size_t start = path.size(), dot = std::string::npos;
    while (start > 0 && !separates(path[start - 1])) {
        --start;
        if (dot == std::string::npos && path[start] == '.') dot = start;
    }
    // A long name keeps its extension, so that the temporary name still says
    // what it was written for (tree::isLeftover reads it), and the part
    // before it is cut between two characters, so that the temporary name is
    // a name wherever names are characters.
    std::size_t base = path.size() - start, extension = 0;
    if (base > kMaxTemporaryBase) {
        if (dot != std::string::npos && dot > start && path.size() - dot <= kMaxKeptExtension) {
            extension = path.size() - dot;
        }
        base = wholeCharactersWithin(path, start, kMaxTemporaryBase - extension);
    }
    // Made in one buffer of its final length, as every side file written
    // needs one.
    char digits[24];
    const std::size_t digitCount =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, processId).ptr - digits);
    constexpr std::size_t kHexDigits = 8;
    std::string name(start + 1 + base + extension + 1 + digitCount + 1 + kHexDigits + 4, '.');
    char* out = &name[0];
    const auto put = [&out](const char* from, std::size_t length) {
        std::memcpy(out, from, length);
        out += length;
    };
    put(path.data(), start);
    ++out;  // '.'
    put(path.data() + start, base);
    put(path.data() + path.size() - extension, extension);
    ++out;  // '.'
    put(digits, digitCount);
    ++out;  // '.'
    static const char kHex[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4) *out++ = kHex[(unique >> shift) & 0xF];
    put(".tmp", 4);
    return name;
}

std::string OutputFile::nextTemporaryName() const { return temporaryNameFor(path_, processId(), uniqueBits()); }

}  // namespace platform
