/*
 * Cuts a byte stream into paths, joining entries that run across two fills of the buffer, and
 * merges them into a caller's list. open resets all state and comes before next, which takes bytes
 * from the buffer and calls refill when it is used up. An error ends the list for good, and
 * addListedPaths then leaves the caller's paths as they were.
 */
#include "tree/path_list.h"

#include <cstring>
#include <set>

#include "platform/quoted_name.h"

namespace tree {

bool PathList::open(const std::string& from, bool nulSeparated) {
    nulSeparated_ = nulSeparated;
    at_ = held_ = entries_ = 0;
    ended_ = false;
    error_.clear();
    if (from == "-") {
        shown_ = "the list on standard input";
        stream_.openStandardInput();
        return true;
    }
    shown_ = "the list " + platform::quotedName(from);
    if (stream_.open(from)) return true;
    return fail("cannot read " + shown_ + ": " + stream_.failure());
}

bool PathList::fail(const std::string& why) {
    error_ = why;
    ended_ = true;
    return false;
}

bool PathList::refill() {
    if (ended_) return false;
    at_ = 0;
    held_ = stream_.read(buffer_, sizeof buffer_);
    if (held_ > 0) return true;
    ended_ = true;
    // A read of no bytes means either the end or an error; only the stream's failure text tells
    // them apart.
    if (!stream_.failure().empty()) error_ = "cannot read " + shown_ + ": " + stream_.failure();
    return false;
}

bool PathList::next(std::string& path) {
    const char end = nulSeparated_ ? '\0' : '\n';
    const std::size_t longest = platform::longestPath();
    for (;;) {
        path.clear();
        ++entries_;
        const auto where = [this] {
            return (nulSeparated_ ? "entry " : "line ") + std::to_string(entries_) + " of " + shown_;
        };
        bool complete = false;
        while (!complete) {
            if (at_ == held_ && !refill()) {
                // After a read error the part already gathered is dropped, since it may be a path
                // cut short.
                if (!error_.empty()) return false;
                // The last entry may lack its end.
                if (path.empty()) return false;
                break;
            }
            const char* start = buffer_ + at_;
            const void* found = std::memchr(start, end, held_ - at_);
            const std::size_t length =
                found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : held_ - at_;
            // Bounded before it grows: an entry longer than any path is no
            // path, and a list of one endless line takes no more memory.
            if (path.size() + length > longest + 1) {
                return fail(where() + " is longer than any path (" + std::to_string(longest) + " bytes)");
            }
            path.append(start, length);
            at_ += length;
            if (found != nullptr) {
                ++at_;
                complete = true;
            }
        }
        if (!nulSeparated_ && !path.empty() && path.back() == '\r') path.pop_back();
        // The loop lets one byte more through, for a CR. If longest were 100, 101 bytes ending in
        // CR would pass as 100, and 101 without one would fail here.
        if (path.size() > longest) {
            return fail(where() + " is longer than any path (" + std::to_string(longest) + " bytes)");
        }
        if (!nulSeparated_ && path.find('\0') != std::string::npos) {
            return fail(where() + " holds a NUL byte (a list of NUL-separated paths takes -0)");
        }
        // An empty entry, or a line of a lone CR, goes round again for the next one.
        if (!path.empty()) return true;
    }
}

bool addListedPaths(const std::string& from, bool nulSeparated, std::vector<std::string>& paths, std::string& error) {
    PathList list;
    // Seeded with the paths already there; the set also leaves the result sorted by bytes, not in
    // list order.
    std::set<std::string> distinct(paths.begin(), paths.end());
    std::string path;
    if (list.open(from, nulSeparated)) {
        while (list.next(path)) distinct.insert(path);
    }
    error = list.error();
    if (!error.empty()) return false;
    paths.assign(distinct.begin(), distinct.end());
    return true;
}

}  // namespace tree
