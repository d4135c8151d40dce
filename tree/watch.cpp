/*
 * Keeps the verdicts on a set of folders up to date while their files change. start() sets the
 * watches, a first check runs into the sink that recording() gives, and then next() and check()
 * alternate. A reported change goes through take() into pending_, stays until settle() finds its
 * file quiet, and plan() makes it a partial folder to check. The Recorder hands each report on to
 * the caller's sink and files its verdicts in folders_, which tally() counts. next() clears the
 * scopes_ that check() reads, so work is checked before next() is called again.
 */
#include "tree/watch.h"

#include <algorithm>
#include <iterator>

#include "platform/directory_search.h"
#include "platform/files.h"
#include "platform/quoted_name.h"

namespace tree {
namespace {

using platform::Change;

bool endsWith(const std::string& text, const std::string& end) {
    // The size test has to come first: for a text shorter than the ending the subtraction would
    // wrap, and compare would throw for a start beyond the text.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The name of a model or side file without its extension, as the system
// tells names apart: a model and its side files share it ("ship." of
// ship.md3, ship.bounds and ship.tag). Nothing for other names.
std::optional<std::string> stemKey(const std::string& name) {
    // The count of letters after the last dot, so that the dot stays: "ship.md3" and "ship.tag"
    // less 3, and "ship.bounds" less 6, all leave "ship.".
    std::size_t extension = 0;
    if (platform::isModelName(name)) {
        extension = 3;
    } else if (isSideFileName(name) && !isLeftover(name)) {
        extension = endsWith(platform::nameKey(name), platform::nameKey(".tag")) ? 3 : 6;
    } else {
        return std::nullopt;
    }
    return platform::nameKey(name.substr(0, name.size() - extension));
}

// True when `path` is `folder` or lies below it, as joinPath spells the
// paths below it.
bool within(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    // Compared with the joined prefix, not the bare folder path, so that "a/props2" does not pass
    // for something below "a/props".
    const std::string prefix = platform::joinPath(folder, "");
    return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The sink of every check while the watch goes: it hands everything on and
// keeps what each folder's report found, once the folder is reported whole.
class Watch::Recorder final : public Sink {
public:
    explicit Recorder(Watch& watch) : watch_(watch) {}

    // Where every report is passed on to. Null until recording() sets it, so no check may run
    // through this sink before that call.
    Sink* next = nullptr;
    // A check of everything, whose folders replace all that was known of
    // them; or of some entries, each folder's replacing those of `scopes`.
    bool full = true;
    std::map<std::string, std::set<std::string>> scopes;

    void wrote(const ModelCheck& model, const ToolCheck& side) override {
        // Remembers how the side file looks right after it was written. settle() compares this
        // look with a later one and so drops the change that this write causes itself, which would
        // otherwise lead to another check.
        watch_.written_[side.side.path] = platform::lookAt(side.side.path);
        next->wrote(model, side);
    }
    void notWritten(const ModelCheck& model, const ToolCheck& side, const std::string& why) override {
        next->notWritten(model, side, why);
    }
    void folder(const ModelFolder& folder) override {
        if (watch_.stopAsked()) throw Stopped();
        // Files the folder before, should its folderEnd not have come; after a folderEnd this does
        // nothing, as open_ is already false.
        close();
        open_ = true;
        path_ = folder.path;
        // The length of what stands before a name in the paths of this folder: 8 for "a/props",
        // since its names start after "a/props/". finding() cuts its names there.
        prefix_ = platform::joinPath(folder.path, "").size();
        record_ = FolderState();
        record_.whole = folder.whole;
        record_.counted = folder.counted;
        // For models given as files the names are kept apart from the entries, so that a model
        // that is deleted is still known to belong here when it comes back.
        if (!folder.whole) record_.given.insert(folder.models.begin(), folder.models.end());
        next->folder(folder);
    }
    void model(const ModelCheck& check) override {
        if (watch_.stopAsked()) throw Stopped();
        record_.entries[check.name].model = true;
        next->model(check);
    }
    void folderEnd(const ModelFolder& folder) override {
        next->folderEnd(folder);
        close();
    }
    void finding(const Finding& finding) override {
        // From "a/props/ship.md3" and a prefix of 8 this leaves "ship.md3". The minimum guards
        // against a path shorter than the prefix, for which substr would throw. A side file's
        // problem carries the path of its model, so it is filed under the model's name.
        const std::string name = finding.path.substr(std::min(prefix_, finding.path.size()));
        record_.entries[name].verdicts.push_back({finding.problem, finding.kind});
        next->finding(finding);
    }

    // Keeps what the folder reported last found. A folder whose report was
    // cut short by a stop keeps what was known before.
    void close() {
        if (!open_) return;
        open_ = false;
        std::map<std::string, FolderState>& folders = watch_.folders_;
        if (full) {
            // A full check replaces the folder's entries as a whole; the names given as models are
            // merged with those kept before, so that none is lost.
            FolderState& kept = folders[path_];
            record_.given.insert(kept.given.begin(), kept.given.end());
            kept = std::move(record_);
            return;
        }
        const auto known = folders.find(path_);
        if (known == folders.end()) return;  // forgotten meanwhile
        // Every name in the scope is dropped before the new entries go in. A file that was deleted
        // has no new entry, and its old verdict would stay for good if the new ones were merely
        // laid over the old.
        for (const std::string& name : scopes[path_]) known->second.entries.erase(name);
        for (auto& [name, entry] : record_.entries) known->second.entries[name] = std::move(entry);
    }

private:
    Watch& watch_;
    bool open_ = false;
    std::string path_;
    std::size_t prefix_ = 0;
    FolderState record_;
};

// A source passed in stays the caller's and must outlive the watch; without one the watch makes
// and owns a SystemChanges. source_ is set from ownSource_, so ownSource_ has to be declared
// before it.
Watch::Watch(std::vector<std::string> paths, bool recursive, Say say, ChangeSource* source, SettleTimes times)
    : paths_(std::move(paths)),
      recursive_(recursive),
      say_(std::move(say)),
      ownSource_(source == nullptr ? std::make_unique<SystemChanges>() : nullptr),
      source_(source == nullptr ? ownSource_.get() : source),
      times_(times),
      recorder_(std::make_unique<Recorder>(*this)) {}

// Defined here, where Recorder is a complete type, as the unique_ptr that holds it needs that to
// destroy it.
Watch::~Watch() = default;

// Sorts the paths into roots and asks the source to watch the folder of each. False, with
// `failure` set, when a folder that exists cannot be watched.
bool Watch::start(std::string& failure) {
    // As the walk takes them: sorted, each once, the folders walked first,
    // so that a folder met twice is watched under the spelling the walk
    // gives it.
    std::vector<std::string> sorted = paths_.empty() ? std::vector<std::string>{""} : paths_;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<Root> models;
    for (const std::string& path : sorted) {
        if (isModelFile(path)) {
            models.push_back({path, path.substr(0, nameStart(path)), true});
        } else {
            roots_.push_back({path, path, false});
        }
    }
    // Folders go before models because the first root of a spelling decides how it is watched.
    // With "a/" and "a/ship.md3" both given, the folder "a/" is added with its subfolders if the
    // watch is recursive, and the model's "a/" is then skipped as a duplicate.
    roots_.insert(roots_.end(), models.begin(), models.end());
    std::set<std::string> watched;
    for (const Root& root : roots_) {
        if (!watched.insert(root.folder).second) continue;
        std::string why;
        if (source_->add(root.folder, !root.model && recursive_, why)) continue;
        // A path that is no folder is the check's to report.
        if (platform::pathKind(root.folder.empty() ? "." : root.folder) != platform::PathKind::Folder &&
            platform::pathKind(root.folder.empty() ? "." : root.folder) != platform::PathKind::Link) {
            continue;
        }
        failure = "cannot watch " + platform::quotedName(root.folder.empty() ? "." : root.folder) + ": " + why;
        return false;
    }
    return true;
}

// Gives the sink for a first, full check and forgets all that was known. The later checks of
// check() report to the same `next`, so it must live as long as the watch is used.
Sink& Watch::recording(Sink& next) {
    recorder_->close();
    recorder_->next = &next;
    recorder_->full = true;
    folders_.clear();
    return *recorder_;
}

// Whether a change of `name` can alter a verdict in the folder. In a whole folder any model, side
// file or leftover can; among given models only those models and what shares a stem with one, such
// as "ship.bounds" for a given "ship.md3".
bool Watch::relevant(const FolderState& folder, const std::string& name) const {
    if (folder.whole) return platform::isModelName(name) || isSideFileName(name) || isLeftover(name);
    if (folder.given.count(name) != 0) return true;
    const std::optional<std::string> key = stemKey(name);
    if (!key) return false;
    return std::any_of(folder.given.begin(), folder.given.end(),
                       [&key](const std::string& model) { return stemKey(model) == key; });
}

// Forgets the folder and everything below it, along with the changes waiting there: one marked as
// being written would otherwise wait for a close that may not be reported any more. True when a
// known folder was dropped.
bool Watch::forgetFolders(const std::string& path) {
    bool forgot = false;
    for (auto at = folders_.begin(); at != folders_.end();) {
        if (within(at->first, path)) {
            at = folders_.erase(at);
            forgot = true;
        } else {
            ++at;
        }
    }
    for (auto at = pending_.begin(); at != pending_.end();) {
        at = within(at->first.first, path) ? pending_.erase(at) : std::next(at);
    }
    return forgot;
}

// One folder can stand for several roots, such as two models given in it, so the whole list is
// gone through and each root is announced on its own.
void Watch::rootGone(const std::string& folder, Work& work) {
    for (auto at = roots_.begin(); at != roots_.end();) {
        if (at->folder != folder) {
            ++at;
            continue;
        }
        say_("no longer watching " + platform::quotedName(at->path.empty() ? "." : at->path) +
             (at->model ? ": its folder is gone" : ": it is gone"));
        at = roots_.erase(at);
    }
    forgetFolders(folder);
    work.changed = true;
}

void Watch::folderCame(const std::string& path, Work& work) {
    // Its entries are taken up as changes, each once it has settled: a
    // model in it may be being written still.
    const Walk walk = walkTree({path}, true, false);
    const Clock::time_point due = Clock::now() + times_.settle;
    for (const ModelFolder& found : walk.folders) {
        // A folder already known keeps its verdicts and its waiting changes; overwriting it would
        // lose both.
        if (folders_.count(found.path) != 0) continue;
        // The folder is entered even when it is empty, since take() ignores changes in folders it
        // does not find here.
        folders_[found.path] = FolderState();
        for (const std::vector<std::string>* names : {&found.models, &found.sideFiles, &found.leftovers}) {
            for (const std::string& name : *names) {
                Pending& pending = pending_[{found.path, name}];
                pending.due = due;
                pending.look = platform::lookAt(platform::joinPath(found.path, name));
            }
        }
    }
    work.changed = true;
}

// Enters one reported change in pending_. Folders that came or went are dealt with first, as that
// changes folders_ itself. The names put in `touched` still need a look, which next() takes once
// for each after the whole batch.
void Watch::take(const platform::FolderChange& change, std::set<std::pair<std::string, std::string>>& touched,
                 Work& work) {
    if (change.change == Change::Overflow) {
        overflowed_ = true;
        return;
    }
    if (change.change == Change::Gone) {
        rootGone(change.folder, work);
        return;
    }
    const auto known = folders_.find(change.folder);
    if (known == folders_.end()) return;  // a folder forgotten, or a spelling no check uses
    const std::string path = platform::joinPath(change.folder, change.name);
    // A removed name that is itself a known folder takes all below it along. Removal is told by
    // folders_ and not by isFolder.
    if (known->second.whole && change.change == Change::Removed && folders_.count(path) != 0) {
        forgetFolders(path);
        work.changed = true;
    } else if (known->second.whole && recursive_ && change.isFolder && change.change != Change::Removed &&
               folders_.count(path) == 0) {
        folderCame(path, work);
    }
    // The folder may be forgotten by now (a folder renamed onto itself).
    const auto folder = folders_.find(change.folder);
    if (folder == folders_.end() || !relevant(folder->second, change.name)) return;
    Pending& pending = pending_[{change.folder, change.name}];
    pending.due = Clock::now() + times_.settle;
    // A new report gives the file its full number of looks again, however often it was found held
    // open before.
    pending.heldLooks = 0;
    if (change.change == Change::Made) {
        // Its writer's first write or close is to come: a file made without
        // one (a link) is taken up after a longer quiet.
        pending.due = Clock::now() + std::max(times_.settle, times_.heldLongest);
    } else if (change.change == Change::Writing) {
        // Keeps settle() away from the file, whatever its due time, until a Written or Removed
        // change clears the mark.
        pending.writing = true;
    } else if (change.change == Change::Written || change.change == Change::Removed) {
        pending.writing = false;
    }
    touched.insert({change.folder, change.name});
}

// Moves the names that have gone quiet from pending_ to `settled` and returns how long to wait for
// the next one due. Nothing is returned when no entry has a due time to wait for, as when all that
// remain are being written; the wait then has no limit of its own.
std::optional<std::chrono::milliseconds> Watch::settle(std::map<std::string, std::set<std::string>>& settled) {
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> next;
    const auto later = [&next](Clock::time_point due) { next = next ? std::min(*next, due) : due; };
    for (auto at = pending_.begin(); at != pending_.end();) {
        Pending& pending = at->second;
        if (pending.writing) {
            // Its writer's close is reported: nothing to look at until then.
            ++at;
            continue;
        }
        if (pending.due > now) {
            later(pending.due);
            ++at;
            continue;
        }
        const std::string path = platform::joinPath(at->first.first, at->first.second);
        const platform::FileLook look = platform::lookAt(path);
        if (look != pending.look) {
            // Changed unreported since the last look: quiet for the settle
            // time again.
            pending.look = look;
            pending.due = now + times_.settle;
            later(pending.due);
            ++at;
            continue;
        }
        if (look.heldForWriting) {
            if (++pending.heldLooks >= times_.heldLooks) {
                say_("cannot read " + platform::quotedName(path) +
                     ": another program holds it open; it is checked when it changes again");
                at = pending_.erase(at);
                continue;
            }
            auto wait = times_.settle;
            // The wait doubles with each look up to a ceiling. If settle were 200 ms and
            // heldLongest 1000 ms, the waits would be 200, 400, 800 and then 1000 ms.
            for (int i = 1; i < pending.heldLooks && wait < times_.heldLongest; ++i) wait *= 2;
            pending.due = now + std::min(wait, times_.heldLongest);
            later(pending.due);
            ++at;
            continue;
        }
        // A side file this watch wrote reports its own change.
        const auto own = written_.find(path);
        if (own != written_.end()) {
            const bool same = own->second == look;
            // The remembered look serves once. If the file looks different now, something else has
            // changed it since, and it is checked like any other change.
            written_.erase(own);
            if (same) {
                at = pending_.erase(at);
                continue;
            }
        }
        settled[at->first.first].insert(at->first.second);
        at = pending_.erase(at);
    }
    if (!next) return std::nullopt;
    // The cast rounds down, so a millisecond is added: with 2.4 ms left the wait is 3 ms. A wait
    // of 2 would end before the entry is due and go round the loop for nothing.
    return std::chrono::duration_cast<std::chrono::milliseconds>(*next - now) + std::chrono::milliseconds(1);
}

// Turns the settled names of one folder into the smallest check that covers them: the names
// themselves and whatever shares a stem with them. A change of "ship.tag" thus brings "ship.md3"
// and "ship.bounds" along.
void Watch::plan(const std::string& path, const std::set<std::string>& names, Work& work) {
    const auto known = folders_.find(path);
    if (known == folders_.end()) return;
    FolderState& folder = known->second;
    std::vector<platform::FolderEntry> entries;
    if (!platform::listFolder(path, entries)) {
        // Gone: its removal is reported, in its parent or as a root's.
        if (platform::pathKind(path.empty() ? "." : path) != platform::PathKind::Folder) {
            const bool root =
                std::any_of(roots_.begin(), roots_.end(), [&](const Root& r) { return r.folder == path; });
            if (root) {
                rootGone(path, work);
            } else if (forgetFolders(path)) {
                work.changed = true;
            }
        }
        return;
    }
    // The lists of a ModelFolder are sorted by name, and they are filled below in the order of
    // these entries.
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
    std::set<std::string> keys;
    for (const std::string& name : names) {
        if (const std::optional<std::string> key = stemKey(name)) keys.insert(*key);
    }
    const auto concerned = [&](const std::string& name) {
        if (names.count(name) != 0) return true;
        const std::optional<std::string> key = stemKey(name);
        return key && keys.count(*key) != 0;
    };
    const auto changing = [&](const std::string& name) { return pending_.count({path, name}) != 0; };
    // The entries the check replaces: what changed, and what shares a name
    // with it, but for a model that is changing still (checked once it has
    // settled).
    std::set<std::string> scope;
    for (const std::string& name : names) scope.insert(name);
    // Entries known from before are added even if their files are gone, so that their old verdicts
    // are taken away too.
    for (const auto& [name, entry] : folder.entries) {
        if (concerned(name) && !changing(name)) scope.insert(name);
    }
    ModelFolder subset;
    subset.path = path;
    // Has no effect on the folder count: a partial check files entries alone, and the known folder
    // keeps its own flag.
    subset.counted = false;
    subset.whole = folder.whole;
    std::set<std::string> present;
    for (const platform::FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        present.insert(name);
        if (!concerned(name) || changing(name)) continue;
        if (!folder.whole) {
            if (folder.given.count(name) != 0) subset.models.push_back(name);
            continue;
        }
        if (platform::isModelName(name)) subset.models.push_back(name);
        // A folder may count as a model by its name, but not as a side file or leftover; the walk
        // draws the same line.
        if (entry.isFolder) continue;
        if (isLeftover(name)) {
            subset.leftovers.push_back(name);
        } else if (isSideFileName(name)) {
            subset.sideFiles.push_back(name);
        }
        scope.insert(name);
    }
    for (const std::string& model : subset.models) scope.insert(model);
    if (!folder.whole) {
        for (const std::string& name : names) {
            // Said only while the model still has an entry. The scope holds the name, so the entry
            // goes with this change and the message is not repeated.
            if (folder.given.count(name) != 0 && present.count(name) == 0 && folder.entries.count(name) != 0) {
                say_(platform::quotedName(platform::joinPath(path, name)) + " is gone: its folder is watched for it");
            }
        }
    }
    if (subset.models.empty() && subset.sideFiles.empty() && subset.leftovers.empty()) {
        // Nothing is left to check, so the old verdicts are dropped here. The erase stands before
        // the || on purpose: the other way round it would be skipped once work.changed is true.
        for (const std::string& name : scope) work.changed = folder.entries.erase(name) != 0 || work.changed;
        return;
    }
    scopes_[path] = std::move(scope);
    work.folders.push_back(std::move(subset));
}

// Waits until there is something to check or the known verdicts have changed, and describes it in
// `work`. False when a stop was asked for or no root is left.
bool Watch::next(Work& work) {
    work = Work();
    scopes_.clear();
    recorder_->close();
    Clock::time_point lastChange = Clock::now();
    for (;;) {
        if (roots_.empty()) return false;
        std::map<std::string, std::set<std::string>> settled;
        // Called during an overflow as well; what settles then is not planned, as the check of
        // everything covers it.
        std::optional<std::chrono::milliseconds> timeout = settle(settled);
        if (overflowed_) {
            // Everything is checked again once the changes have stopped.
            const Clock::time_point quiet = lastChange + times_.settle;
            if (Clock::now() >= quiet) {
                overflowed_ = false;
                for (auto at = pending_.begin(); at != pending_.end();) {
                    // Entries still being written stay: check() leaves those models out, and the
                    // close of their writer brings them back as a change.
                    at = at->second.writing ? std::next(at) : pending_.erase(at);
                }
                work.everything = true;
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quiet - Clock::now()) +
                              std::chrono::milliseconds(1);
            timeout = timeout ? std::min(*timeout, left) : left;
        } else {
            for (const auto& [folder, names] : settled) plan(folder, names, work);
        }
        if (!work.empty()) return true;
        std::vector<platform::FolderChange> changes;
        const platform::FolderWatch::Woke woke = source_->wait(changes, timeout);
        // A stop ends the wait for good, even with changes still pending.
        if (woke == platform::FolderWatch::Woke::Stop) return false;
        if (changes.empty()) continue;
        lastChange = Clock::now();
        std::set<std::pair<std::string, std::string>> touched;
        for (const platform::FolderChange& change : changes) take(change, touched, work);
        // A look when the change is reported, to compare with the one when
        // it is due.
        for (const auto& key : touched) {
            const auto pending = pending_.find(key);
            if (pending != pending_.end())
                pending->second.look = platform::lookAt(platform::joinPath(key.first, key.second));
        }
        if (roots_.empty()) return false;
        if (!work.empty()) return true;
    }
}

void Watch::check(const Work& work, const CheckOptions& options) {
    recorder_->close();
    if (work.everything) {
        say_("the system dropped changes (too many at once): checking everything again");
        std::vector<std::string> paths;
        for (auto at = roots_.begin(); at != roots_.end();) {
            const platform::PathKind kind = platform::pathKind(at->path.empty() ? "." : at->path);
            if (kind == platform::PathKind::Nothing) {
                say_("no longer watching " + platform::quotedName(at->path.empty() ? "." : at->path) + ": it is gone");
                // A missing path is dropped before the walk, which stops at the first path it
                // cannot list and would leave the ones after it unchecked.
                at = roots_.erase(at);
                continue;
            }
            paths.push_back(at->path);
            ++at;
        }
        if (paths.empty()) return;
        recorder_->full = true;
        folders_.clear();
        FolderChecks checks(options, *recorder_);
        Walk walk;
        walk.onFolder = [this, &checks](ModelFolder& folder) {
            // A model written still is checked once it has settled.
            folder.models.erase(std::remove_if(folder.models.begin(), folder.models.end(),
                                               [&](const std::string& name) {
                                                   return pending_.count({folder.path, name}) != 0;
                                               }),
                                folder.models.end());
            checks.add(folder);
        };
        walkTree(paths, recursive_, true, walk);
        checks.finish();
        recorder_->close();
        if (!walk.failedPath.empty())
            say_("cannot read " + platform::quotedName(walk.failedPath) + ": " + walk.failure);
        return;
    }
    // Work may consist of a change to the known verdicts alone, with no folder to read again.
    if (work.folders.empty()) return;
    recorder_->full = false;
    recorder_->scopes = scopes_;
    FolderChecks checks(options, *recorder_);
    for (const ModelFolder& folder : work.folders) {
        // add() takes the lists out of the folder it is given, and `work` is const here.
        ModelFolder copy = folder;
        checks.add(copy);
    }
    checks.finish();
    recorder_->close();
}

// Counts afresh from the kept verdicts. A model that lacks both side files is one entry with two
// verdicts: it adds 1 to the models, 2 to the missing and nothing to the current ones.
Tally Watch::tally() {
    recorder_->close();
    Tally tally;
    for (const auto& [path, folder] : folders_) {
        // A folder met under a second spelling has `counted` false: its models are added below,
        // but the folder is not counted twice.
        if (folder.counted) ++tally.folders;
        for (const auto& [name, entry] : folder.entries) {
            if (entry.model) ++tally.models;
            for (const Verdict& verdict : entry.verdicts) {
                if (!verdict.problem) {
                    ++tally.current;
                } else {
                    ++tally.problems[static_cast<std::size_t>(verdict.kind)];
                }
            }
        }
    }
    return tally;
}

}  // namespace tree
