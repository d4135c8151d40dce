// What a build's step needs of files beyond writing them (sidecheck
// --bounds-file, --tag-file, --stamp): the folders that lead to its outputs,
// and outputs that are no older than the input they are made from, so that a
// build that compares modification times finds the step done.
#pragma once

#include <string>

namespace platform {

// Makes every folder that leads to the file `path` and is missing, as
// `mkdir -p` of its folder does. False, with `failure` saying why, when one
// cannot be made (a file stands in the way, it may not be written).
bool makeFoldersFor(const std::string& path, std::string& failure);

// Gives the file `path` the modification time of `source` when it is older,
// and leaves it as it is otherwise; links are followed. False, with
// `failure`, when either cannot be looked at or the time cannot be set.
bool makeNotOlder(const std::string& path, const std::string& source, std::string& failure);

}  // namespace platform
