/*
 * Puts the findings of a check on folders of models into words, one line for a finding and one
 * summary for the run. Tally::add sorts findings into current ones and counts by kind, and
 * summaryLine prints those counts. A Problem's value is the index into both kProblems and a
 * Tally's problems, so the enum and the table must keep the same order.
 */
#include "tree/findings.h"

#include "platform/quoted_name.h"

namespace tree {

using platform::quotedName;

const char* problemWord(Problem problem) { return kProblems[static_cast<std::size_t>(problem)].word; }

// Returns a reference into the finding, so the finding must outlive its use.
const std::string& fileOf(const Finding& finding) {
    return finding.kind == Problem::Leftover ? finding.file : finding.sideFile;
}

std::string wordsOf(const Finding& finding) { return finding.words.with(quotedName(finding.name)); }

std::string lineOf(const Finding& finding) {
    // Without a problem, kind is not looked at.
    if (!finding.problem) return "ok " + quotedName(finding.model);
    std::string line = problemWord(finding.kind);
    switch (finding.kind) {
    case Problem::Refused:
        // A refused finding must have its tool set, as the pointer is followed here.
        line += " " + quotedName(finding.model) + " (" + finding.tool->name + "): " + wordsOf(finding);
        if (!finding.reason.empty()) line += ": " + finding.reason;
        return line;
    case Problem::Conflict:
        for (const std::string& model : finding.models) line += " " + quotedName(model);
        return line + ": " + quotedName(finding.sideFile);
    case Problem::Blocked:
        return line + " " + quotedName(finding.sideFile) + ": " + finding.reason;
    case Problem::Leftover:
        return line + " " + quotedName(finding.file);
    case Problem::Missing:
    case Problem::Stale:
    case Problem::Unexpected:
    case Problem::Orphan:
        break;
    }
    return line + " " + quotedName(finding.sideFile);
}

// Leaves models and folders alone; whoever fills the tally sets those.
void Tally::add(const Finding& finding) {
    if (!finding.problem) {
        ++current;
    } else {
        ++problems[static_cast<std::size_t>(finding.kind)];
    }
}

std::size_t Tally::problemCount() const {
    std::size_t count = 0;
    for (std::size_t n : problems) count += n;
    return count;
}

std::string summaryLine(const Tally& tally) {
    std::string line = std::to_string(tally.models) + (tally.models == 1 ? " model" : " models") + " checked";
    if (tally.folders > 1) line += " in " + std::to_string(tally.folders) + " folders";
    // The second number counts models and the kinds below count findings, so they need not add up:
    // a conflict between two models is one finding. With 5 models and 3 current it reads "3
    // current, 2 with problems".
    line += ": " + std::to_string(tally.current) + " current, " + std::to_string(tally.models - tally.current) +
            " with problems";
    for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
        line += (kind == 0 ? "; " : ", ") + std::to_string(tally.problems[kind]) + " " + kProblems[kind].word;
    }
    return line;
}

}  // namespace tree
