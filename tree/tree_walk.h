// Finds the models of the folders a user names, and the files beside them
// that belong to side files, as the tools find models: every entry whose name
// matches "*.md3" (letter case ignored), of any kind. Folders are walked in a
// stable order, the same on every system: sorted by name, byte for byte.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tree {

// One folder and what in it a check of side files looks at, each list sorted
// by name.
struct ModelFolder {
    std::string path;                    // as given, or joined below it ("" for the current folder)
    std::vector<std::string> models;     // names that match "*.md3"
    std::vector<std::string> sideFiles;  // names ending in ".bounds" or ".tag" that are not folders
    // Temporary files of side files and pages: ".NAME.bounds.*.tmp",
    // ".NAME.tag.*.tmp", ".NAME.html.*.tmp".
    std::vector<std::string> leftovers;
    // False for the models given in a folder that models given before lie
    // in too, under another spelling ("a/props/" and "a/x/../props/"): the
    // models are checked as given, and the folder is not counted again.
    bool counted = true;
    // False for the folder of models given as files: those models alone are
    // looked at, none of its other entries.
    bool whole = true;
};

// True when `name` is the temporary file of a side file or of sideview's
// page that a run left: ".ship.bounds.4711.tmp", ".ship.tag.4711.0a1b2c3d.tmp"
// or ".preview.html.4711.0a1b2c3d.tmp".
bool isLeftover(const std::string& name);

// Where the last name of `path` starts: after its last folder separator.
std::size_t nameStart(const std::string& path);

// True when `path` names something that is no folder but may be a model
// given as a file: a file, or a link to one.
bool isModelFile(const std::string& path);

// True when `name` ends as a side file's does (".bounds", ".tag"), letter
// case ignored where the system ignores it.
bool isSideFileName(const std::string& name);

struct Walk {
    // The folders, each path given first and the folders below it after it
    // when the walk is recursive, in the order of their paths. When
    // `onFolder` is set, each folder is handed to it as soon as it is listed,
    // in that order, and not kept here: a walk of any size then holds one
    // folder's names at a time.
    std::vector<ModelFolder> folders;
    std::function<void(ModelFolder& folder)> onFolder;
    std::size_t models = 0;  // found in all the folders
    // The path of a folder that could not be listed, and why; empty when
    // every folder was listed to its end.
    std::string failedPath;
    std::string failure;
};

// Walks the folders `paths` (the current folder when there is none) and, when
// `recursive`, every folder below them; links to folders are not followed.
// A folder is walked once however it is spelled (by its identity: device
// and inode, or the Windows file ID). Stops at the first folder that cannot
// be listed.
// With `modelFiles`, a path may also name a model file ("*.md3"): the models
// given so are put after the folders walked, grouped by the folder they lie
// in (as given: "assets/" of "assets/ship.md3"), each group sorted by name
// and with no side files or leftovers of its own, so that a check of it
// looks at those models' side files alone. A model is taken once however it
// is spelled, and not at all when its folder is walked. A file that does not
// match "*.md3" stops the walk.
Walk walkTree(const std::vector<std::string>& paths, bool recursive, bool modelFiles = false);
// The same, into `walk`, whose `onFolder` may be set.
void walkTree(const std::vector<std::string>& paths, bool recursive, bool modelFiles, Walk& walk);

// One of `count` parts of a walk's folders (sidecheck --shard K/N): every
// folder lies in exactly one part, chosen by its path alone, so that N runs
// on N machines, each with its part, check every folder once between them,
// and the part of a folder is the same on every run and every system.
struct Shard {
    std::size_t index = 1;  // 1 to count
    std::size_t count = 1;
    // True when the folder of path `folder` (as ModelFolder::path) is in
    // this part.
    bool holds(const std::string& folder) const;
};
// Reads "K/N" (1 <= K <= N). False when `text` is no such part.
bool readShard(const std::string& text, Shard& shard);

// The number of models in all the folders.
std::size_t modelCount(const Walk& walk);

// Why the walk of `paths` gives nothing to work on, in a line for the user:
// "cannot read tree/locked: the folder cannot be read", or "no model (*.md3)
// found in assets or below"; empty when it found models.
std::string walkProblem(const Walk& walk, const std::vector<std::string>& paths, bool recursive);

}  // namespace tree
