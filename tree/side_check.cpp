#include "tree/side_check.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <utility>

#include "attachgen/tag_outcome.h"
#include "extentgen/bounds_outcome.h"
#include "platform/directory_search.h"
#include "platform/file_source.h"
#include "platform/files.h"
#include "platform/quoted_name.h"
#include "sidefile/records.h"

namespace tree {
namespace {

// True when the open file holds exactly `bytes`. Only a file of the same
// length is read, so a side file of any other length costs no read.
bool holdsExactly(platform::InputFile& file, const std::vector<unsigned char>& bytes) {
    if (file.size() != static_cast<std::int64_t>(bytes.size())) return false;
    std::vector<unsigned char> present(bytes.size());
    return file.read(present.data(), present.size()) == present.size() &&
           (bytes.empty() || std::memcmp(present.data(), bytes.data(), bytes.size()) == 0);
}

// Where the side file at `path` stands against what the tool's `outcome`
// leaves there. An entry that is not a file where the tool leaves none is no
// side file; where the tool leaves one, it stands in the way. A link is
// judged by the file it leads to; one that leads to no file (dangling,
// looping, or to a folder) is no side file, and the tool replaces it. For a
// model that the tool refuses, nothing is missing, and only what the tool
// itself leaves (attachgen's empty tag file) is expected.
SideFileCheck compare(const std::string& path, const sidefile::Outcome& outcome) {
    SideFileCheck check;
    check.path = path;
    auto blocked = [&check](const std::string& by) {
        check.state = SideState::Blocked;
        check.blockedBy = by;
        return check;
    };
    // A side file is wanted from every model the tool does not refuse.
    const bool wanted = !outcome.refused();
    const platform::PathKind kind = platform::pathKind(path);
    if (kind == platform::PathKind::Nothing) {
        if (wanted) check.state = SideState::Missing;
        return check;
    }
    if (kind != platform::PathKind::File && kind != platform::PathKind::Link) {
        if (!wanted) return check;
        switch (kind) {
        case platform::PathKind::Folder:
            return blocked("a folder is in the way");
        case platform::PathKind::Device:
            return blocked("a FIFO or device is in the way");
        case platform::PathKind::NameTooLong:
            return blocked("the path is too long");
        default:
            return blocked("it cannot be looked at");
        }
    }
    platform::InputFile file;
    if (!file.open(path)) {
        if (kind == platform::PathKind::Link) {
            if (wanted) check.state = SideState::Missing;
            return check;
        }
        return wanted ? blocked("it cannot be read: " + file.failure()) : check;
    }
    if (!outcome.makesSideFile()) {
        check.state = SideState::Unexpected;
    } else if (!holdsExactly(file, outcome.bytes)) {
        check.state = wanted ? SideState::Stale : SideState::Unexpected;
    }
    return check;
}

ModelCheck checkModel(const std::string& folder, const std::string& name, bool withModel) {
    ModelCheck check;
    check.name = name;
    check.path = platform::joinPath(folder, name);
    // Both tools' code reads the one open model, through a source that each
    // thread keeps, with its buffer, from model to model.
    thread_local platform::FileSource model;
    thread_local md3::Md3Loader loader;
    const md3::ModelFile file = model.openModel(check.path);
    // The tools' console lines are no part of a check. A model whose outcome
    // this process has no memory to hold cannot be checked: saying anything
    // of its side files would be a guess.
    try {
        check.bounds = extentgen::boundsOutcome(name, file, loader, withModel ? &check.model : nullptr);
        check.tag = attachgen::tagOutcome(name, file);
    } catch (const std::bad_alloc&) {
        model.close();
        throw CheckFailed(check.path, "not enough memory to check it");
    }
    model.close();
    check.boundsFile = compare(platform::joinPath(folder, sidefile::sideFileName(name, "bounds")), check.bounds);
    check.tagFile = compare(platform::joinPath(folder, sidefile::sideFileName(name, "tag")), check.tag);
    return check;
}

Finding problem(Problem kind, const std::string& line) {
    Finding finding;
    finding.kind = kind;
    finding.line = line;
    return finding;
}

Finding sideFileProblem(Problem kind, const std::string& line, const std::string& path) {
    Finding finding = problem(kind, line);
    finding.sideFile = path;
    return finding;
}

using platform::quotedName;

// The finding of one side file that is not as the tool leaves it: its
// problem's word and its path, and for one blocked what is in the way. A
// shared side file is named by the conflict lines.
void addSideFileFinding(const ModelCheck& check, const SideFileCheck& side, const char* tool,
                        std::vector<Finding>& findings) {
    if (side.state == SideState::Current || side.state == SideState::Shared) return;
    const Problem kind = problemOf(side.state);
    std::string line = std::string(problemWord(kind)) + " " + quotedName(side.path);
    if (kind == Problem::Blocked) line += ": " + side.blockedBy;
    findings.push_back(sideFileProblem(kind, line, side.path));
    findings.back().model = check.path;
    findings.back().tool = tool;
    findings.back().reason = side.blockedBy;
}

}  // namespace

std::string refusedLine(const ModelCheck& check, const char* tool, const sidefile::Outcome& outcome) {
    std::string line = "refused " + platform::quotedName(check.path) + " (" + tool +
                       "): " + outcome.refusal.with(platform::quotedName(check.name));
    if (!outcome.reason.empty()) line += ": " + outcome.reason;
    return line;
}

Problem problemOf(SideState state) {
    switch (state) {
    case SideState::Current:
    case SideState::Missing:
        return Problem::Missing;
    case SideState::Stale:
        return Problem::Stale;
    case SideState::Unexpected:
        return Problem::Unexpected;
    case SideState::Blocked:
        return Problem::Blocked;
    case SideState::Shared:
        return Problem::Conflict;
    }
    return Problem::Missing;
}

const char* problemWord(Problem problem) {
    static const char* const kWords[kProblemKinds] = {"missing",  "stale",   "unexpected", "refused",
                                                      "conflict", "blocked", "orphan",     "leftover"};
    return kWords[static_cast<std::size_t>(problem)];
}

CheckPool::CheckPool(std::size_t threads) {
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            threads_.emplace_back([this] { serve(); });
        } catch (const std::system_error&) {
            // The system gives no more threads (or no memory for their
            // stacks): the pool works with those it has, the caller's at least.
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
}

CheckPool::~CheckPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool CheckPool::workOnce(std::unique_lock<std::mutex>& lock) {
    while (!queue_.empty() && queue_.front()->next == queue_.front()->count) queue_.pop_front();
    if (queue_.empty()) return false;
    const Ticket batch = queue_.front();
    const std::size_t i = batch->next++;
    lock.unlock();
    std::exception_ptr failure;
    try {
        batch->work(i);
    } catch (...) {
        failure = std::current_exception();
    }
    lock.lock();
    if (failure && !batch->failure) batch->failure = failure;
    if (++batch->done == batch->count) done_.notify_all();
    return true;
}

void CheckPool::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (workOnce(lock)) continue;
        if (stop_) return;
        wake_.wait(lock);
    }
}

CheckPool::Ticket CheckPool::start(std::size_t count, std::function<void(std::size_t)> work) {
    Ticket batch = std::make_shared<Batch>();
    batch->work = std::move(work);
    batch->count = count;
    if (count == 0) return batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(batch);
    }
    if (count == 1) {
        wake_.notify_one();
    } else {
        wake_.notify_all();
    }
    return batch;
}

bool CheckPool::isDone(const Ticket& batch) {
    std::lock_guard<std::mutex> lock(mutex_);
    return batch->done == batch->count;
}

void CheckPool::wait(const Ticket& batch) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (batch->done < batch->count) {
        if (!workOnce(lock)) done_.wait(lock);
    }
    if (batch->failure) std::rethrow_exception(batch->failure);
}

void CheckPool::run(std::size_t count, const std::function<void(std::size_t)>& work) { wait(start(count, work)); }

namespace {

// The findings of `folder` from its models' checks: those in `read`, in the
// order of the folder's models, or, when there is none, each model read in
// its turn.
FolderCheck reportFolder(const ModelFolder& folder, std::vector<ModelCheck>* read, const ModelReport& onModel,
                         bool withModel, const ModelReport& mend) {
    FolderCheck result;
    result.counted = folder.counted;
    // Models whose side files share a name (ship.md3 and ship.MD3 where
    // letter case counts): each tool writes that one file for both.
    std::map<std::string, std::vector<std::string>> byBoundsName;
    std::set<std::string> sideNames;
    for (const std::string& model : folder.models) {
        byBoundsName[sidefile::sideFileName(model, "bounds")].push_back(model);
        // Told apart as the system tells names apart: on Windows Ship.bounds
        // is ship.md3's bounds file, not an orphan.
        sideNames.insert(platform::nameKey(sidefile::sideFileName(model, "bounds")));
        sideNames.insert(platform::nameKey(sidefile::sideFileName(model, "tag")));
    }

    // Each finding with the name it is about, kept in order for a name.
    std::vector<std::pair<std::string, Finding>> about;
    for (std::size_t index = 0; index < folder.models.size(); ++index) {
        const std::string& name = folder.models[index];
        ModelCheck check = read ? std::move((*read)[index]) : checkModel(folder.path, name, withModel);
        std::vector<Finding> findings;
        for (const auto& [tool, outcome] :
             {std::make_pair("extentgen", &check.bounds), std::make_pair("attachgen", &check.tag)}) {
            if (outcome->refused()) {
                Finding refused = problem(Problem::Refused, refusedLine(check, tool, *outcome));
                refused.model = check.path;
                refused.tool = tool;
                refused.words = outcome->refusal.with(platform::quotedName(check.name));
                refused.reason = outcome->reason;
                findings.push_back(std::move(refused));
            }
        }
        const std::vector<std::string>& sharing = byBoundsName[sidefile::sideFileName(name, "bounds")];
        if (sharing.size() > 1) {
            check.boundsFile.state = SideState::Shared;
            check.tagFile.state = SideState::Shared;
            if (sharing.front() == name) {
                std::string models;
                std::vector<std::string> paths;
                for (const std::string& other : sharing) {
                    paths.push_back(platform::joinPath(folder.path, other));
                    models += " " + quotedName(paths.back());
                }
                for (const auto& [tool, side] :
                     {std::make_pair("extentgen", &check.boundsFile), std::make_pair("attachgen", &check.tagFile)}) {
                    findings.push_back(sideFileProblem(
                        Problem::Conflict, "conflict" + models + ": " + quotedName(side->path), side->path));
                    findings.back().models = paths;
                    findings.back().tool = tool;
                }
            }
        }
        if (mend) mend(check);
        addSideFileFinding(check, check.boundsFile, "extentgen", findings);
        addSideFileFinding(check, check.tagFile, "attachgen", findings);
        // A model that shares its side files is named by the conflict lines
        // of the first of its folder that does.
        if (findings.empty() && sharing.size() == 1) {
            Finding ok;
            ok.problem = false;
            ok.line = "ok " + quotedName(check.path);
            ok.model = check.path;
            findings.push_back(std::move(ok));
        }
        for (Finding& finding : findings) about.emplace_back(name, std::move(finding));
        ++result.models;
        if (onModel) onModel(check);
    }
    for (const std::string& name : folder.sideFiles) {
        if (sideNames.count(platform::nameKey(name)) == 0) {
            const std::string path = platform::joinPath(folder.path, name);
            about.emplace_back(name, sideFileProblem(Problem::Orphan, "orphan " + quotedName(path), path));
        }
    }
    for (const std::string& name : folder.leftovers) {
        const std::string path = platform::joinPath(folder.path, name);
        Finding leftover = problem(Problem::Leftover, "leftover " + quotedName(path));
        leftover.file = path;
        about.emplace_back(name, std::move(leftover));
    }
    std::stable_sort(about.begin(), about.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : about) {
        entry.second.path = platform::joinPath(folder.path, entry.first);
        result.findings.push_back(std::move(entry.second));
    }
    return result;
}

// Starts reading every model of `folder` into `read` on the pool's threads.
CheckPool::Ticket startReading(CheckPool& pool, const ModelFolder& folder, std::vector<ModelCheck>& read,
                               bool withModel) {
    read.resize(folder.models.size());
    return pool.start(read.size(), [&folder, &read, withModel](std::size_t i) {
        read[i] = checkModel(folder.path, folder.models[i], withModel);
    });
}

}  // namespace

FolderCheck checkFolder(const ModelFolder& folder, const ModelReport& onModel, bool withModel, const ModelReport& mend,
                        CheckPool* pool) {
    // With a pool, the folder's models are read together first; else model
    // by model, in order.
    if (!pool) return reportFolder(folder, nullptr, onModel, withModel, mend);
    std::vector<ModelCheck> read;
    pool->wait(startReading(*pool, folder, read, withModel));
    return reportFolder(folder, &read, onModel, withModel, mend);
}

FolderChecks::FolderChecks(CheckPool& pool, std::size_t ahead, ModelReport onModel, ModelReport mend,
                           FolderReport onChecked)
    : pool_(pool),
      ahead_(pool.threads() > 1 ? ahead : 0),
      onModel_(std::move(onModel)),
      mend_(std::move(mend)),
      onChecked_(std::move(onChecked)) {}

FolderChecks::~FolderChecks() {
    // The pool's threads write into the pending folders' checks until their
    // batches are done, whatever ended the run.
    for (const std::unique_ptr<Pending>& pending : pending_) {
        try {
            pool_.wait(pending->ticket);
        } catch (...) {
        }
    }
}

void FolderChecks::add(ModelFolder& folder) {
    auto pending = std::make_unique<Pending>();
    pending->folder = std::move(folder);
    pending->ticket = startReading(pool_, pending->folder, pending->read, false);
    reading_ += pending->read.size();
    pending_.push_back(std::move(pending));
    // The folders read by now are reported at once; beyond `ahead` models,
    // the oldest is waited for.
    while (!pending_.empty() && (reading_ > ahead_ || pool_.isDone(pending_.front()->ticket))) reportOldest();
}

void FolderChecks::finish() {
    while (!pending_.empty()) reportOldest();
}

void FolderChecks::reportOldest() {
    const std::unique_ptr<Pending> oldest = std::move(pending_.front());
    pending_.pop_front();
    reading_ -= oldest->read.size();
    pool_.wait(oldest->ticket);
    onChecked_(reportFolder(oldest->folder, &oldest->read, onModel_, false, mend_));
}

void Tally::add(const FolderCheck& check) {
    if (check.counted) ++folders;
    models += check.models;
    for (const Finding& finding : check.findings) {
        if (!finding.problem) {
            ++current;
        } else {
            ++problems[static_cast<std::size_t>(finding.kind)];
        }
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
    line += ": " + std::to_string(tally.current) + " current, " + std::to_string(tally.models - tally.current) +
            " with problems";
    for (std::size_t kind = 0; kind < kProblemKinds; ++kind) {
        line += (kind == 0 ? "; " : ", ") + std::to_string(tally.problems[kind]) + " " +
                problemWord(static_cast<Problem>(kind));
    }
    return line;
}

}  // namespace tree
