// The paths of a list (sidecheck --files-from), read as they come: one a
// line (a CR before the line end is dropped), or each ended by a NUL byte.
// Empty entries are skipped. Memory stays bounded whatever the list: one
// buffer and the entry being read, which can be no longer than a path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tree {

class PathList {
public:
    // Opens the list `from` ("-": standard input), whatever can be read: a
    // file, a pipe, a FIFO. False, with error(), when it cannot be opened.
    bool open(const std::string& from, bool nulSeparated);
    // The next path of the list. False at its end, and when it cannot go on:
    // error() then says why, naming the list and the line. An entry that
    // holds a NUL byte (in a list of lines) or is longer than any path is
    // such an error: no such entry is ever used as a path.
    bool next(std::string& path);
    const std::string& error() const { return error_; }

private:
    // Fills the buffer again; false at the end of the stream or on an error.
    bool refill();
    bool fail(const std::string& why);

    platform::ByteStream stream_;
    std::string shown_;  // the list, as lines name it
    bool nulSeparated_ = false;
    char buffer_[65536];
    std::size_t at_ = 0;
    std::size_t held_ = 0;
    bool ended_ = false;
    std::size_t entries_ = 0;  // begun so far, empty ones included
    std::string error_;
};

// Adds the paths of the list `from` to `paths`, each distinct path once
// (those already in `paths` included), as they come: what is held grows with
// the distinct paths alone. False, with `error` (naming the list, and the
// line where an entry is no path), when the list cannot be read to its end.
bool addListedPaths(const std::string& from, bool nulSeparated, std::vector<std::string>& paths, std::string& error);

}  // namespace tree
