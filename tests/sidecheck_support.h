// What the tests of sidecheck share: running it and both tools, the summary
// line it should print, and a tree with one problem of every kind planted.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/tool_runner.h"

namespace md3test {

std::vector<std::string> linesOf(const std::string& text);
bool startsWith(const std::string& text, const std::string& prefix);

struct Check {
    ToolRun run;
    std::vector<std::string> lines;  // the lines about models, sorted
    std::string summary;             // the last line
};

// Runs sidecheck in `root` (or the folder `in` below it) with `arguments`,
// and with the file `input` under it as standard input when one is named,
// and checks that it left every entry under `root` as it was.
Check runSidecheck(const TempFolder& root, const std::vector<std::string>& arguments = {}, const std::string& in = "",
                   const std::string& input = "");

// Runs extentgen, then attachgen, in `folder`, and says what sidecheck should
// report afterwards for each model, sorted: the refusals in the tools' own
// words, taken from their console lines, or "ok NAME".
std::vector<std::string> runBothTools(const std::string& folder);

// The summary line: the models and folders checked, how many are current, and
// the count of each kind of problem (missing, stale, unexpected, refused,
// conflict, blocked, orphan, leftover).
std::string summary(int checked, int current, const std::vector<int>& problems, int folders = 1);

// A tree where both tools have run; then one problem of each kind is planted
// in a nested folder. Each is named by its path, and the run fails.
struct PlantedTree {
    TempFolder root;
    std::vector<std::string> problems;             // the lines they give, sorted
    std::map<std::string, std::string> untouched;  // side files that are current, and their bytes
};

void plantProblems(PlantedTree& tree);

}  // namespace md3test
