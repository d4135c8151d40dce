// Files as byte streams in binary mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// True when `path` can name a file at all: it holds no NUL byte. The system's
// calls take a NUL for the end of a name, so "ship.md3<NUL>.tag" would reach
// ship.md3; every call here refuses such a path instead, as one that no file
// can have.
bool isNameable(const std::string& path);

// The longest path, in bytes, that the system takes (its NUL aside).
std::size_t longestPath();

// What stands at a path, as a writer of a file there would meet it: the
// entry itself, not what a link points at.
enum class PathKind {
    Nothing,      // no entry of that name
    File,         // a regular file
    Link,         // a link, whatever it points at
    Folder,       // a folder
    Device,       // a FIFO, a device (NUL, CON on Windows) or another entry that is not a file
    NameTooLong,  // a name longer than the system allows
    Unknown,      // the entry cannot be looked at
};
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
    // Why the last open failed, in plain words: "it is a folder", "it is a
    // FIFO or device, not a file", "the path is too long", or the system's
    // own reason. Empty after an open that succeeded.
    const std::string& failure() const { return failure_; }

    std::int64_t size() const { return size_; }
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
    std::string failure_;
};

// Bytes read to their end as they come, from whatever can be read: a file, a
// pipe, a FIFO, a terminal, or a file that tells no true size (/proc). For
// lists of paths; models are read through InputFile, which opens files alone.
class ByteStream {
public:
    ByteStream() = default;
    ~ByteStream();
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // Reads standard input (left open at the end).
    void openStandardInput();
    // Opens `path` for reading, waiting as any reader does for the writer of
    // a FIFO. Fails for a folder and for what cannot be opened.
    bool open(const std::string& path);
    // Reads up to `bytes` bytes, at least one unless the stream has ended or
    // failed: 0 then, with failure() empty at the end.
    std::size_t read(void* destination, std::size_t bytes);
    // Why the open or the last read failed, in plain words.
    const std::string& failure() const { return failure_; }

private:
    void close();
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool owned_ = false;
    std::string failure_;
};

// A side file, replaced whole. Its bytes go to a temporary file beside it
// (see temporaryNameFor) that takes the side file's name only once every byte
// has reached it, so a reader of the side file, or a run that is killed
// half-way, finds either the earlier file or the new one, never a part. A
// side-file name that is a link is replaced by the new file: nothing is
// written through it to what it points at.
//
// The temporary file is always a new one, made under a name that no other
// run can hold (the process number and random bits, created only where no
// file of that name exists, another name tried on a clash): a run never
// deletes or renames a temporary file that it did not make, so runs that
// share a folder, even with the same process number (containers on one
// volume, machines on one share), never meet. The replacement keeps what the
// user set on the side file it replaces: its permission bits and, where this
// process may set it, its group.
//
// Writes are collected and handed to the system in large pieces; a write that
// the system refuses makes every later write and the close report failure.
class OutputFile {
public:
    OutputFile() = default;
    // Discards the temporary file of a side file that was not closed: the
    // side file stays as it was.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts a side file at `path`. Fails, without touching anything, where a
    // writer of the name itself would fail: the name belongs to a directory
    // or to another kind of entry that is not a file (a FIFO, a device), or
    // to a read-only file (on POSIX: one without write permission for its
    // owner, for every user, root included); and when the temporary file
    // cannot be created. Never blocks.
    bool open(const std::string& path);
    bool isOpen() const;
    // True when the bytes were accepted and no earlier write failed.
    bool write(const void* source, std::size_t bytes);
    // Hands over what is still collected and puts the file in the side
    // file's place. True when the side file now holds every byte written
    // since open; otherwise the temporary file is removed and the side file
    // stays as it was.
    bool close();
    // Why the last open or close failed, in plain words: "a folder is in the
    // way", "a FIFO or device is in the way", "read-only", "the path is too
    // long", or the system's own reason ("No space left on device").
    const std::string& failure() const { return failure_; }

private:
    // Notes why the side file fails, unless an earlier reason is noted.
    void noteFailure(const std::string& why) {
        if (failure_.empty()) failure_ = why;
    }
    bool flush();
    // Hands `bytes` at `source` to the system, all of them unless a write fails.
    bool hand(const unsigned char* source, std::size_t bytes);
    // Closes the temporary file and removes it, if one is open.
    void discard();
    // Drops the names and the state of the side file that was open.
    void forget();

    // A fresh temporary name for the side file path_.
    std::string nextTemporaryName() const;

    // The system's side (platform/posix, platform/windows).
    // True when nothing at `path` stands in the way of a new side file: no
    // entry at all, a file that may be written, or a link. Notes what of the
    // file there the replacement keeps.
    bool replaceable(const std::string& path);
    static unsigned long processId();
    // Creates a new temporary file beside path_ under a fresh name
    // (nextTemporaryName) in temporary_, with what the replaced side file
    // keeps. A name that is taken is never touched: another is tried.
    bool createTemporary();
    // One transfer to the system of at most `bytes`; the number taken, 0 on
    // an error.
    std::size_t writeSome(const unsigned char* source, std::size_t bytes);
    // Closes the temporary file; true when the system took it without error.
    bool closeHandle();
    void removeTemporary();
    // Gives the temporary file the side file's name, replacing what is there.
    bool replaceTarget();

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    // Gives the temporary file at `fd` what keptMode_ and keptGroup_ hold.
    void keepModeAndGroup(int fd) const;

    int fd_ = -1;
    // The permission bits and group of the side file being replaced, when
    // there is one (keptMode_ is -1 when not).
    long keptMode_ = -1;
    long keptGroup_ = -1;
#endif
    bool failed_ = false;
    std::vector<unsigned char> pending_;
    std::string path_;
    std::string temporary_;
    std::string failure_;
};

PathKind pathKind(const std::string& path);

// What stands at a side file's name against the bytes it should hold.
struct SideFileContent {
    PathKind kind = PathKind::Nothing;  // the entry itself: a link is Link, whatever it leads to
    bool readable = false;              // a file, or a link to one, that opens for reading
    bool holds = false;                 // readable, and holds exactly the bytes asked, no more
    std::string failure;                // for a File that is not readable: why, in plain words
};
// What pathKind of `path`, an open of it (InputFile) and a comparison of its
// bytes with `bytes` tell, in as few calls to the system as tell it. On POSIX
// that is an open of the entry itself, a link not followed, and one read of
// one byte more than `bytes` at its start, which only a file (a seekable one)
// answers with exactly `bytes` and its end; only where it does not is what was
// opened looked at. Never blocks, and never reads more than that.
SideFileContent readSideFile(const std::string& path, const std::vector<unsigned char>& bytes);

// What came of removing an entry by its name (removeEntry).
enum class Removal {
    Removed,  // the entry is gone
    Gone,     // nothing had that name any more
    Refused,  // it stays: the failure says why
};
// Removes the entry `path` itself, as a name: a file, a FIFO, a device node
// or a link (never what a link leads to). A folder is left alone, and so is
// a file that its owner may not write (read-only, as on Windows), which the
// tools never replace either.
Removal removeEntry(const std::string& path, std::string& failure);

// What tells one file (or folder) from every other while it exists: its
// device and inode, or on Windows its volume's serial number and its file
// index. Two names of one file (a second spelling of a path, a hard link, a
// link, the short 8.3 form of a Windows name) give the same identity.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
    bool operator<(const FileIdentity& other) const {
        return volume != other.volume ? volume < other.volume : index < other.index;
    }
};
// The identity of what `path` names, following links ("": the current
// folder). False when there is nothing there or it cannot be looked at.
bool identityOf(const std::string& path, FileIdentity& identity);

// The name that the system uses when a file is made at `path`. On Windows
// that is the full path as the system normalises it, with the dots and
// spaces at the end of its last part dropped ("cannon.md3." and
// "cannon.md3 " both name cannon.md3); a name that points into a stream of
// a file ("page.html:part") is refused, with `why` saying so. Elsewhere it is
// `path` itself.
bool nameTheSystemUses(const std::string& path, std::string& name, std::string& why);

// The temporary name under which the side file `path` is written by the
// process `processId` with the random bits `unique`: in the same folder (so
// that it can take the side file's place in one step), hidden, and ending in
// ".tmp", so no search for models ever finds it. ".ship.bounds.4711.0a1b2c3d.tmp"
// for "ship.bounds". A name too long for a folder entry to hold with the
// rest is shortened before its extension, between two characters, and keeps
// the extension, so that a temporary file left by a killed run is known for
// what it was written for (tree::isLeftover).
std::string temporaryNameFor(const std::string& path, unsigned long processId, std::uint32_t unique);

// How many fresh names a side file tries before it gives up.
constexpr int kTemporaryAttempts = 100;

}  // namespace platform
