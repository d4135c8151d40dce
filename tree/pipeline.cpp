#include "tree/pipeline.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/side_file_output.h"
#include "platform/step_files.h"
#include "sidefile/records.h"

namespace tree {
namespace {

ReadAhead aheadFor(const CheckOptions& options) {
    // With one thread nothing is read ahead: each folder is read as it is
    // reported.
    return options.threads > 1 ? options.ahead : ReadAhead{0, 0};
}

// The finding of one side file that is not as the tool leaves it (not
// Current or Shared: a shared side file is named by the conflict findings).
Finding sideFileFinding(const ModelCheck& check, const ToolCheck& tool) {
    const SideFileCheck& side = tool.side;
    Finding finding;
    finding.kind = problemOf(side.state);
    finding.tool = tool.tool;
    finding.model = check.path;
    finding.sideFile = side.path;
    finding.reason = side.reason;
    return finding;
}

// True when a model whose side file is `name` lies in `folder` now, as the
// tools would find it: the side file found without one is no orphan any
// more.
bool hasModelNow(const std::string& folder, const std::string& name) {
    const std::string key = platform::nameKey(name);
    for (const Tool* tool : {&kBoundsTool, &kTagTool}) {
        const std::string extension = std::string(".") + tool->extension;
        const std::string end = platform::nameKey(extension);
        if (key.size() <= end.size() || key.compare(key.size() - end.size(), end.size(), end) != 0) continue;
        // Its model is the same name ending in ".md3", in any letter case.
        const std::string stem = name.substr(0, name.size() - extension.size());
        for (const char* md3 : {".md3", ".mD3", ".Md3", ".MD3"}) {
            if (platform::pathKind(platform::joinPath(folder, stem + md3)) != platform::PathKind::Nothing) return true;
        }
    }
    return false;
}

}  // namespace

FolderChecks::FolderChecks(const CheckOptions& options, Sink& sink)
    : options_(options),
      sink_(sink),
      pool_(options.threads, aheadFor(options), Keep{options.keepModels, options.keepSideFiles}) {}

void FolderChecks::add(ModelFolder& folder) {
    pool_.add(std::move(folder));
    while (pool_.oldestDue()) report(pool_.takeOldest());
}

void FolderChecks::finish() {
    while (!pool_.empty()) report(pool_.takeOldest());
}

void FolderChecks::mend(ModelCheck& check) {
    for (ToolCheck* tool : check.tools()) {
        const bool outOfDate = tool->side.state == SideState::Missing || tool->side.state == SideState::Stale;
        if (!outOfDate || tool->outcome.refused()) continue;
        std::string failure;
        if (platform::writeSideFile(tool->side.path, tool->outcome.bytes, &failure) ==
            platform::SideFileWrite::Written) {
            tool->side.state = SideState::Current;
            tool->side.present.clear();  // what stood there before is gone
            sink_.wrote(check, *tool);
        } else {
            tool->side.reason = failure;
            sink_.notWritten(check, *tool, failure);
        }
    }
}

void FolderChecks::stamp(ModelCheck& check) {
    for (ToolCheck* tool : check.tools()) {
        if (tool->side.state != SideState::Current || !tool->outcome.makesSideFile()) continue;
        std::string failure;
        if (!platform::makeNotOlder(tool->side.path, check.path, failure)) {
            // Older than its model, it is out of date to a build that
            // compares times, as a side file that could not be written is.
            tool->side.state = SideState::Stale;
            tool->side.reason = "cannot give it the time of its model: " + failure;
            sink_.notWritten(check, *tool, tool->side.reason);
        }
    }
}

bool FolderChecks::removeFound(const ModelFolder& folder, const std::string& name, Finding& found) {
    const std::string& file = fileOf(found);
    std::string why;
    platform::Removal removal = platform::Removal::Refused;
    // Only what was found is removed: never a model, and no orphan whose
    // model has come since the folder was listed.
    if (platform::isModelName(file)) {
        why = "it is a model";
    } else if (found.kind == Problem::Orphan && hasModelNow(folder.path, name)) {
        why = "its model has come";
    } else {
        removal = platform::removeEntry(file, why);
    }
    if (removal == platform::Removal::Removed) sink_.removed(found);
    if (removal != platform::Removal::Refused) return true;
    found.reason = why;
    sink_.notRemoved(found, why);
    return false;
}

void FolderChecks::report(ReadFolder read) {
    const ModelFolder& folder = read.folder;
    sink_.folder(folder);
    // Only a folder looked at whole tells what no model of it calls for.
    const bool pruning = options_.prune && folder.whole;
    // Models whose side files share a name (ship.md3 and ship.MD3 where
    // letter case counts): each tool writes that one file for both.
    std::map<std::string, std::vector<std::string>> byBoundsName;
    std::set<std::string> sideNames;
    for (const std::string& model : folder.models) {
        byBoundsName[sidefile::sideFileName(model, kBoundsTool.extension)].push_back(model);
        // Told apart as the system tells names apart: on Windows Ship.bounds
        // is ship.md3's bounds file, not an orphan.
        for (const Tool* tool : {&kBoundsTool, &kTagTool}) {
            sideNames.insert(platform::nameKey(sidefile::sideFileName(model, tool->extension)));
        }
    }

    // Each finding with the name it is about, kept in order for a name.
    std::vector<std::pair<std::string, Finding>> about;
    for (ModelCheck& check : read.checks) {
        std::vector<Finding> findings;
        for (const ToolCheck* tool : check.tools()) {
            if (!tool->outcome.refused()) continue;
            Finding refused;
            refused.kind = Problem::Refused;
            refused.tool = tool->tool;
            refused.model = check.path;
            refused.name = check.name;
            refused.words = tool->outcome.refusal;
            refused.reason = tool->outcome.reason;
            findings.push_back(std::move(refused));
        }
        const std::vector<std::string>& sharing =
            byBoundsName[sidefile::sideFileName(check.name, kBoundsTool.extension)];
        if (sharing.size() > 1) {
            for (ToolCheck* tool : check.tools()) tool->side.state = SideState::Shared;
            if (sharing.front() == check.name) {
                std::vector<std::string> paths;
                for (const std::string& other : sharing) paths.push_back(platform::joinPath(folder.path, other));
                for (const ToolCheck* tool : check.tools()) {
                    Finding conflict;
                    conflict.kind = Problem::Conflict;
                    conflict.tool = tool->tool;
                    conflict.models = paths;
                    conflict.sideFile = tool->side.path;
                    findings.push_back(std::move(conflict));
                }
            }
        }
        if (!options_.boundsFile.empty())
            check.bounds.side = compareSideFile(options_.boundsFile, check.bounds.outcome);
        if (!options_.tagFile.empty()) check.tag.side = compareSideFile(options_.tagFile, check.tag.outcome);
        if (options_.mend) mend(check);
        if (options_.stamp) stamp(check);
        for (ToolCheck* tool : check.tools()) {
            if (tool->side.state == SideState::Current || tool->side.state == SideState::Shared) continue;
            Finding finding = sideFileFinding(check, *tool);
            if (pruning && finding.kind == Problem::Unexpected && removeFound(folder, std::string(), finding)) {
                tool->side.state = SideState::Current;
                continue;
            }
            findings.push_back(std::move(finding));
        }
        // A model that shares its side files is named by the conflict
        // findings of the first of its folder that does.
        if (findings.empty() && sharing.size() == 1) {
            Finding ok;
            ok.problem = false;
            ok.model = check.path;
            findings.push_back(std::move(ok));
        }
        for (Finding& finding : findings) about.emplace_back(check.name, std::move(finding));
        sink_.model(check);
    }
    for (const std::string& name : folder.sideFiles) {
        if (sideNames.count(platform::nameKey(name)) == 0) {
            Finding orphan;
            orphan.kind = Problem::Orphan;
            orphan.sideFile = platform::joinPath(folder.path, name);
            about.emplace_back(name, std::move(orphan));
        }
    }
    for (const std::string& name : folder.leftovers) {
        Finding leftover;
        leftover.kind = Problem::Leftover;
        leftover.file = platform::joinPath(folder.path, name);
        about.emplace_back(name, std::move(leftover));
    }
    std::stable_sort(about.begin(), about.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (pruning) {
        // The orphans and leftovers go before the other findings are handed
        // over, in the order of their names: a folder's removed lines come
        // before its other lines, as its wrote lines do.
        std::vector<std::pair<std::string, Finding>> left;
        for (auto& entry : about) {
            Finding& finding = entry.second;
            const bool dead = finding.problem && (finding.kind == Problem::Orphan || finding.kind == Problem::Leftover);
            if (!dead || !removeFound(folder, entry.first, finding)) left.push_back(std::move(entry));
        }
        about.swap(left);
    }

    if (folder.counted) ++tally_.folders;
    tally_.models += read.checks.size();
    for (auto& [name, finding] : about) {
        finding.path = platform::joinPath(folder.path, name);
        tally_.add(finding);
        sink_.finding(finding);
    }
    sink_.folderEnd(folder);
}

}  // namespace tree
