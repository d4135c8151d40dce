#include "tree/tree_walk.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/quoted_name.h"

namespace tree {
namespace {

// Hands a folder listed to the walk's receiver, or keeps it.
void found(ModelFolder&& folder, Walk& walk) {
    walk.models += folder.models.size();
    if (walk.onFolder) {
        walk.onFolder(folder);
    } else {
        walk.folders.push_back(std::move(folder));
    }
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Lists `path` into `walk`, and the folders below it when `recursive`, each
// folder's subfolders in the order of their names. False when a folder could
// not be listed.
// A folder that is met again, under another spelling of its path or through
// a folder given twice, is walked once: where it came first. `seen` holds
// the identities of the folders walked.
bool walkFolder(const std::string& path, bool recursive, Walk& walk, std::set<platform::FileIdentity>& seen) {
    platform::FileIdentity identity;
    const bool known = platform::identityOf(path, identity);
    if (known && seen.count(identity) != 0) return true;
    std::vector<platform::FolderEntry> entries;
    if (!platform::listFolder(path, entries)) {
        walk.failedPath = path.empty() ? "." : path;
        switch (platform::pathKind(walk.failedPath)) {
        case platform::PathKind::Nothing:
            walk.failure = "no such folder";
            break;
        case platform::PathKind::Folder:
            walk.failure = "the folder cannot be read";
            break;
        case platform::PathKind::NameTooLong:
            walk.failure = "the path is too long";
            break;
        default:
            walk.failure = known ? "not a folder" : "it cannot be looked at";
        }
        return false;
    }
    if (known) seen.insert(identity);
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });

    ModelFolder folder;
    folder.path = path;
    std::vector<std::string> below;
    for (const platform::FolderEntry& entry : entries) {
        if (platform::isModelName(entry.name)) folder.models.push_back(entry.name);
        if (entry.isFolder) {
            below.push_back(entry.name);
        } else if (isLeftover(entry.name)) {
            folder.leftovers.push_back(entry.name);
        } else if (isSideFileName(entry.name)) {
            folder.sideFiles.push_back(entry.name);
        }
    }
    found(std::move(folder), walk);
    if (!recursive) return true;
    for (const std::string& name : below) {
        if (!walkFolder(platform::joinPath(path, name), recursive, walk, seen)) return false;
    }
    return true;
}

}  // namespace

std::size_t nameStart(const std::string& path) {
    std::size_t cut = path.size();
    while (cut > 0 && !platform::isFolderSeparator(path[cut - 1])) --cut;
    return cut;
}

bool isModelFile(const std::string& path) {
    const platform::PathKind kind = platform::pathKind(path);
    if (kind == platform::PathKind::File) return true;
    platform::InputFile file;
    return kind == platform::PathKind::Link && file.open(path);
}

bool isSideFileName(const std::string& name) {
    const std::string key = platform::nameKey(name);
    return endsWith(key, platform::nameKey(".bounds")) || endsWith(key, platform::nameKey(".tag"));
}

bool isLeftover(const std::string& name) {
    if (name.size() < 2 || name[0] != '.' || !endsWith(name, ".tmp")) return false;
    for (const char* extension : {".bounds.", ".tag.", ".html."}) {
        const std::size_t at = name.find(extension, 1);
        if (at != std::string::npos && at > 1) return true;
    }
    return false;
}

Walk walkTree(const std::vector<std::string>& paths, bool recursive, bool modelFiles) {
    Walk walk;
    walkTree(paths, recursive, modelFiles, walk);
    return walk;
}

void walkTree(const std::vector<std::string>& paths, bool recursive, bool modelFiles, Walk& walk) {
    std::vector<std::string> sorted = paths.empty() ? std::vector<std::string>{""} : paths;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::set<platform::FileIdentity> seen;
    std::vector<std::string> files;
    for (const std::string& path : sorted) {
        if (modelFiles && isModelFile(path)) {
            files.push_back(path);
        } else if (!walkFolder(path, recursive, walk, seen)) {
            // A model that is not there is no folder either.
            if (modelFiles && platform::pathKind(path) == platform::PathKind::Nothing &&
                platform::isModelName(path.substr(nameStart(path)))) {
                walk.failure = "no such model";
            }
            return;
        }
    }
    // The models given as files, by the folder they lie in, and each such
    // folder's identity, looked up once however many models it holds.
    std::map<std::string, std::vector<std::string>> byFolder;
    std::map<std::string, std::optional<platform::FileIdentity>> folderIdentities;
    // A model is a path: its folder (by identity, so that every spelling of
    // the folder is one) and its name. Two names of one file, hard links,
    // are two models, each with side files of its own.
    std::set<std::pair<platform::FileIdentity, std::string>> modelsSeen;
    for (const std::string& path : files) {
        const std::size_t cut = nameStart(path);
        const std::string folder = path.substr(0, cut);
        const std::string name = path.substr(cut);
        if (!platform::isModelName(name)) {
            walk.failedPath = path;
            walk.failure = "not a model (*.md3)";
            return;
        }
        auto known = folderIdentities.find(folder);
        if (known == folderIdentities.end()) {
            platform::FileIdentity identity;
            known = folderIdentities
                        .emplace(folder, platform::identityOf(folder, identity)
                                             ? std::optional<platform::FileIdentity>(identity)
                                             : std::nullopt)
                        .first;
        }
        if (known->second &&
            (seen.count(*known->second) != 0 || !modelsSeen.emplace(*known->second, platform::nameKey(name)).second)) {
            continue;
        }
        byFolder[folder].push_back(name);
    }
    std::set<platform::FileIdentity> givenFolders;
    for (auto& [folder, names] : byFolder) {
        std::sort(names.begin(), names.end());
        ModelFolder given;
        given.path = folder;
        given.models = std::move(names);
        given.whole = false;
        if (const std::optional<platform::FileIdentity>& identity = folderIdentities.at(folder)) {
            given.counted = givenFolders.insert(*identity).second;
        }
        found(std::move(given), walk);
    }
}

bool Shard::holds(const std::string& folder) const {
    if (count <= 1) return true;
    // FNV-1a over the path's bytes, every folder separator as '/' and those
    // at its end left out, so that "assets/props/" of a model given and
    // "assets/props" of a folder walked, and a path on Windows and on Linux,
    // fall in the same part.
    std::size_t end = folder.size();
    while (end > 1 && platform::isFolderSeparator(folder[end - 1])) --end;
    std::uint64_t hash = 14695981039346656037u;
    for (std::size_t at = 0; at < end; ++at) {
        const char c = platform::isFolderSeparator(folder[at]) ? '/' : folder[at];
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    }
    return hash % count == index - 1;
}

bool readShard(const std::string& text, Shard& shard) {
    const std::size_t slash = text.find('/');
    const auto number = [](const std::string& digits, std::size_t& value) {
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        value = static_cast<std::size_t>(std::stoul(digits));
        return true;
    };
    Shard read;
    if (slash == std::string::npos || !number(text.substr(0, slash), read.index) ||
        !number(text.substr(slash + 1), read.count) || read.index < 1 || read.index > read.count) {
        return false;
    }
    shard = read;
    return true;
}

std::size_t modelCount(const Walk& walk) { return walk.models; }

std::string walkProblem(const Walk& walk, const std::vector<std::string>& paths, bool recursive) {
    if (!walk.failedPath.empty()) return "cannot read " + platform::quotedName(walk.failedPath) + ": " + walk.failure;
    if (modelCount(walk) > 0) return std::string();
    std::string where;
    for (const std::string& path : paths) where += " " + platform::quotedName(path);
    std::string problem = "no model (*.md3) found in" + (paths.empty() ? std::string(" the current folder") : where) +
                          (recursive ? " or below" : "");
    // A folder of folders of models (a game's models/ folder) is the usual
    // reason: say what finds them.
    if (!recursive && modelCount(walkTree(paths, true)) > 0) problem += ": use -r to look into the folders below";
    return problem;
}

}  // namespace tree
