// Tells whether the side files beside the models of a folder are what the two
// tools would leave there now, and what else lies there that should not.
// What each tool would leave is its outcome for the model
// (extentgen::boundsOutcome, attachgen::tagOutcome), worked out by the tools'
// own code, reading no more of the model than the tools do, and compared with
// the files present. Nothing is written or changed here.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "extentgen/model.h"
#include "sidefile/outcome.h"
#include "tree/tree_walk.h"

namespace tree {

// The kinds of problem, in the order the summary counts them.
enum class Problem { Missing, Stale, Unexpected, Refused, Conflict, Blocked, Orphan, Leftover };
constexpr std::size_t kProblemKinds = 8;
// "missing", "stale", ...: the word a line of that kind starts with.
const char* problemWord(Problem problem);

// Where one side file of a model stands.
enum class SideState {
    Current,     // as the tool leaves it: the same bytes, or none where the tool leaves none
    Missing,     // the tool would write one, and there is none
    Stale,       // there is one, but not what the tool would write now
    Unexpected,  // the tool would write none, but one is there
    Blocked,     // something that is not a side file stands at its name, or the name is too long
    Shared,      // another model of the folder has a side file of the same name
};

struct SideFileCheck {
    std::string path;
    SideState state = SideState::Current;
    std::string blockedBy;  // for Blocked: what stands in the way
};

// The verdict on one model: each tool's outcome and where its side file
// stands.
struct ModelCheck {
    std::string name;  // the model's name, as the tools find it in its folder
    std::string path;  // the model's path
    sidefile::Outcome bounds;
    sidefile::Outcome tag;
    SideFileCheck boundsFile;
    SideFileCheck tagFile;
    // The bounds tool's model of it (empty for a model it refuses), when the
    // check is asked to keep it (checkFolder's `withModel`); empty otherwise.
    extentgen::Model model;
};

// One line of the report and what it is about.
struct Finding {
    bool problem = true;
    Problem kind = Problem::Missing;
    std::string line;
    // The path of what it is about: the model (for a conflict, the first
    // model of those that share), or the orphan or leftover file.
    std::string path;
};

struct FolderCheck {
    std::size_t models = 0;
    // In the order of the names they are about: per model its refusals and
    // side-file problems (or "ok PATH"), the folder's conflicts, orphans and
    // leftovers.
    std::vector<Finding> findings;
};

// Hands each model's check to whoever wants more than the findings, as soon
// as the model is checked; the receiver may take it (move it). It is not kept
// afterwards: a check holds one model at a time.
using ModelReport = std::function<void(ModelCheck& check)>;

// The line of a model that `tool` refuses: "refused PATH (TOOL): WORDS:
// REASON", the tool's own words and then the reason in plain words.
std::string refusedLine(const ModelCheck& check, const char* tool, const sidefile::Outcome& outcome);

// Checks every model of `folder` and the side files around them. With
// `withModel`, each check handed to `onModel` holds the bounds tool's model.
FolderCheck checkFolder(const ModelFolder& folder, const ModelReport& onModel = nullptr, bool withModel = false);

// The report's counts.
struct Tally {
    std::size_t folders = 0;
    std::size_t models = 0;
    std::size_t current = 0;  // models without a problem of their own
    std::size_t problems[kProblemKinds] = {};

    void add(const FolderCheck& check);
    std::size_t problemCount() const;
};

// "3 models checked: 2 current, 1 with problems; 0 missing, 1 stale, ..."
std::string summaryLine(const Tally& tally);

}  // namespace tree
