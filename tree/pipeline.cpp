#include "tree/pipeline.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/directory_search.h"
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

// The finding of one side file that is not as the tool leaves it. A shared
// side file is named by the conflict findings.
void addSideFileFinding(const ModelCheck& check, const ToolCheck& tool, std::vector<Finding>& findings) {
    const SideFileCheck& side = tool.side;
    if (side.state == SideState::Current || side.state == SideState::Shared) return;
    Finding finding;
    finding.kind = problemOf(side.state);
    finding.tool = tool.tool;
    finding.model = check.path;
    finding.sideFile = side.path;
    finding.reason = side.blockedBy;
    findings.push_back(std::move(finding));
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
            sink_.notWritten(check, *tool, failure);
        }
    }
}

void FolderChecks::stamp(ModelCheck& check) {
    for (ToolCheck* tool : check.tools()) {
        if (tool->side.state != SideState::Current || !tool->outcome.makesSideFile()) continue;
        std::string failure;
        if (!platform::makeNotOlder(tool->side.path, check.path, failure)) {
            sink_.notWritten(check, *tool, "cannot give it the time of its model: " + failure);
        }
    }
}

void FolderChecks::report(ReadFolder read) {
    const ModelFolder& folder = read.folder;
    sink_.folder(folder);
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
        for (const ToolCheck* tool : check.tools()) addSideFileFinding(check, *tool, findings);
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
