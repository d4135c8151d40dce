// What a check of side files finds, as data: the kinds of problem (one table,
// in the order the summary counts them), a finding (its kind, the paths it is
// about, the tool, the tool's words and the reason), sidecheck's words for
// it, and the counts of a report. Each report words a finding itself: lines
// for people, JSON objects for machines, the page's list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sidefile/outcome.h"

namespace tree {

// The two tools, each with the side file it writes: the one table of the
// pair, for everything that goes through both.
struct Tool {
    const char* name;       // "extentgen"
    const char* extension;  // of its side file: "bounds"
};
inline constexpr Tool kBoundsTool{"extentgen", "bounds"};
inline constexpr Tool kTagTool{"attachgen", "tag"};

enum class Problem { Missing, Stale, Unexpected, Refused, Conflict, Blocked, Orphan, Leftover };

// The kinds of problem, in the order the summary counts them, each with the
// word its line starts with.
struct ProblemKind {
    Problem problem;
    const char* word;
};
inline constexpr ProblemKind kProblems[] = {
    {Problem::Missing, "missing"}, {Problem::Stale, "stale"},       {Problem::Unexpected, "unexpected"},
    {Problem::Refused, "refused"}, {Problem::Conflict, "conflict"}, {Problem::Blocked, "blocked"},
    {Problem::Orphan, "orphan"},   {Problem::Leftover, "leftover"},
};
inline constexpr std::size_t kProblemKinds = sizeof kProblems / sizeof kProblems[0];
constexpr bool problemsInOrder() {
    for (std::size_t i = 0; i < kProblemKinds; ++i) {
        if (static_cast<std::size_t>(kProblems[i].problem) != i) return false;
    }
    return true;
}
static_assert(problemsInOrder(), "kProblems lists every kind of problem, in its order");

// "missing", "stale", ...
const char* problemWord(Problem problem);

// One line of a report, as data. Each field is empty where the finding has
// none.
struct Finding {
    bool problem = true;  // false: the model's side files are current ("ok")
    Problem kind = Problem::Missing;
    const Tool* tool = nullptr;       // refused, and every side file's problem but an orphan's
    std::string model;                // ok, refused, missing, stale, unexpected, blocked
    std::vector<std::string> models;  // conflict: the models that share the side file
    std::string sideFile;             // missing, stale, unexpected, conflict, blocked, orphan
    std::string file;                 // leftover
    sidefile::Words words;            // refused: the tool's own words, which may name the model
    std::string name;                 // refused: the model's name, as its folder lists it
    // Why, in plain words: refused, blocked; and a side file, orphan or
    // leftover that a mending (--update, --stamp, --prune) could not mend.
    std::string reason;
    // The path of what it is about: the model (for a conflict, the first
    // model of those that share), or the orphan or leftover file.
    std::string path;
};

// The file a finding is about: its side file, or the leftover file.
const std::string& fileOf(const Finding& finding);

// The tool's words of a refused finding, with the model's name in them as
// the reports print names.
std::string wordsOf(const Finding& finding);

// sidecheck's line for the finding, its paths printed as the reports print
// them: "missing PATH", "refused PATH (TOOL): WORDS: REASON", ...
std::string lineOf(const Finding& finding);

// The report's counts.
struct Tally {
    std::size_t folders = 0;
    std::size_t models = 0;
    std::size_t current = 0;  // models without a problem of their own
    std::size_t problems[kProblemKinds] = {};

    void add(const Finding& finding);
    std::size_t problemCount() const;
};

// "3 models checked: 2 current, 1 with problems; 0 missing, 1 stale, ..."
std::string summaryLine(const Tally& tally);

}  // namespace tree
