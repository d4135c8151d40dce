// The entries of a folder, and the models among them: every entry whose name
// matches "*.md3", letter case ignored, of every kind (directories
// included), by its bare name. Only the name itself counts, never a short
// (8.3) name that Windows keeps beside it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// One entry of a folder: its bare name, and whether it is a folder itself
// (a real one: a link to a folder is not, so a walk down a tree never
// follows one and never runs in a circle).
struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// Every entry of the folder `path` ("." and ".." aside), in the order the
// system lists them. False when the folder cannot be listed to its end; the
// entries listed before the failure are kept.
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries);

// The form under which the system tells names apart: the name itself where
// letter case counts (POSIX), the name in upper case where it does not
// (Windows, where ship.bounds and SHIP.BOUNDS are one file).
std::string nameKey(const std::string& name);

// True when an entry of this name is a model: its name matches "*.md3".
bool isModelName(const std::string& name);

// The models of the folder `path` ("" or "." for the current one), in the
// order the system lists them: the one way models are found, by the tools
// and by the walk over folders. False when the folder cannot be listed to
// its end; the models listed before the failure are kept.
bool findModels(const std::string& path, std::vector<std::string>& models);

// `name` in the folder `folder`, as a path: "models/ship.md3" for "models"
// and "ship.md3" (with the system's separator); `name` alone for an empty
// folder, the current one.
std::string joinPath(const std::string& folder, const std::string& name);

// True when `c` separates the folders of a path: '/' everywhere, and '\\'
// on Windows, where no name can hold one.
bool isFolderSeparator(char c);

}  // namespace platform
