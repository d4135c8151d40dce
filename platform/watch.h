// Following folders as they change: the system's own reports of changes to
// the entries of folders (inotify on Linux, ReadDirectoryChangesW on
// Windows), and the stop that Ctrl+C, SIGTERM or the closing of the console
// asks for. Nothing here polls: a wait sleeps until the system reports a
// change, the time given passes or a stop is asked, and while nothing
// changes the process is not woken at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {

// What happened to an entry of a folder watched, as the system tells it.
enum class Change {
    // Made by a program that holds it open for writing (Linux: a new file):
    // a Writing or Written change follows, unless it was made otherwise (a
    // link), which only a long quiet tells.
    Made,
    // Written to and still open for writing: a Written change follows when
    // its writer closes it (Linux, which reports the close).
    Writing,
    // Written and closed, or renamed onto this name: whole, as far as the
    // system knows (Linux).
    Written,
    // Made, or changed in its content, size, times or permissions, without
    // a word on whether a writer still holds it (Windows reports every
    // change so; Linux a new entry and a change of times or permissions).
    Changed,
    // Deleted, or renamed away.
    Removed,
    // The system dropped changes (too many at once): anything in the folders
    // watched may have changed unseen.
    Overflow,
    // The folder watched (as given to add) is gone: deleted, renamed or its
    // volume unmounted. It is watched no more.
    Gone,
};

struct FolderChange {
    Change change = Change::Changed;
    // The folder, spelled as it was given to add or joined below it as
    // joinPath joins (the way the walk over folders spells it); for Gone, the
    // folder as given to add; empty for Overflow.
    std::string folder;
    // The entry's name in the folder; empty for Overflow and Gone.
    std::string name;
    // The entry is a folder (not a link to one), as far as the system tells.
    bool isFolder = false;
};

// Watches folders for changes to their entries, and takes Ctrl+C, SIGTERM
// and the like as a request to stop for as long as it lives: their handlers
// only note the request and wake the wait, so that whatever runs (a side
// file being replaced) finishes and the program ends in its own time.
class FolderWatch {
public:
    FolderWatch();
    // Watches nothing more, and gives the signals and the console's events
    // back their earlier handling.
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches the folder `path` ("" for the current one) and, when
    // `recursive`, every folder below it, also those made later (links to
    // folders are not followed). A folder watched already is watched once.
    // False, with `failure` saying why in plain words, when the system
    // refuses.
    bool add(const std::string& path, bool recursive, std::string& failure);

    enum class Woke { Changes, TimedOut, Stop };
    // Sleeps until the system reports changes (appended to `changes`),
    // `timeout` passes (never, without one) or a stop is asked (also one
    // asked before the call).
    Woke wait(std::vector<FolderChange>& changes, std::optional<std::chrono::milliseconds> timeout);

    // True once Ctrl+C, SIGTERM or the like has asked the program to stop.
    bool stopAsked() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// What a look at a file finds, to tell whether it has stopped changing.
struct FileLook {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the time of its last change, in the system's units
    FileIdentity identity;
    // Another program holds it open for writing (Windows, where a writer's
    // sharing rules say so); never known on POSIX, where Writing changes say
    // it.
    bool heldForWriting = false;

    bool operator==(const FileLook& other) const {
        return exists == other.exists && size == other.size && modified == other.modified &&
               identity == other.identity && heldForWriting == other.heldForWriting;
    }
    bool operator!=(const FileLook& other) const { return !(*this == other); }
};

// Looks at what `path` names, following links.
FileLook lookAt(const std::string& path);

}  // namespace platform
