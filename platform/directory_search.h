// Search of the current directory for entries whose names match a wildcard
// pattern such as "*.md3". Letter case is ignored, entries of every kind are
// delivered (directories included) and only the bare name is given. An entry
// is delivered only when its name itself matches the pattern.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class DirectorySearch {
public:
    DirectorySearch();
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // Starts the search and stores the first matching name. False when there
    // is none or the search cannot be started.
    bool first(const std::string& pattern, std::string& name);
    // Stores the next matching name. False when none is left or the search
    // reports an error.
    bool next(std::string& name);
    // Ends the search; may be called any number of times.
    void end();
    // True when the last first() or next() that gave no name ended on an
    // error (the folder could not be read) rather than on the last entry.
    bool failed() const { return failed_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string pattern_;
    bool failed_ = false;
};

// Makes `path` the current directory, the one every search looks in. False
// when it cannot be entered (it does not exist, is no folder, or may not be
// entered).
bool enterFolder(const std::string& path);

// One entry of a folder: its bare name, and whether it is a folder itself
// (a real one: a link to a folder is not, so a walk down a tree never
// follows one and never runs in a circle).
struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// Every entry of the folder `path` ("." and ".." aside), in the order the
// system lists them. False when the folder cannot be listed to its end.
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries);

// `name` in the folder `folder`, as a path: "models/ship.md3" for "models"
// and "ship.md3" (with the system's separator); `name` alone for an empty
// folder, the current one.
std::string joinPath(const std::string& folder, const std::string& name);

// True when `c` separates the folders of a path: '/' everywhere, and '\\'
// on Windows, where no name can hold one.
bool isFolderSeparator(char c);

}  // namespace platform
