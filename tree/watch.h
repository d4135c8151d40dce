// Following the models of folders as they are saved (sidecheck --watch,
// sideview --watch): after a first check of everything, the folders are
// watched through the system's reports of changes, and only what changed is
// checked again, once it has stopped changing.
//
// A change is taken up once it has settled: no report of it for the settle
// time, its size and time the same at two looks (one when it was reported,
// one when the time is up), no writer known to hold it (Linux reports a
// write until the writer closes the file; on Windows a writer's sharing
// rules tell), so that a model being written is never read, and a model
// written in pieces is read once, whole. What is checked again of a folder:
// the models that changed, and every model, side file and leftover that
// shares a name with a change (a side file edited or deleted by hand is
// checked with its model; a deleted model's side files are orphans; two
// models that share side files are a conflict) - each folder's lines as a
// check of those entries alone prints them. Folders made below a watched
// tree are followed, folders removed are forgotten, and when the system
// drops changes (too many at once) everything is checked again in full.
//
// What every check found is kept, entry by entry, so that the watch can say
// at its end what a check of the last state would: its counts and whether
// anything is wrong.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/watch.h"
#include "tree/pipeline.h"
#include "tree/tree_walk.h"

namespace tree {

// Thrown out of a check (from the sink's report of a folder or a model) when
// a stop is asked: what the check was doing ends there, a side file being
// replaced having been replaced whole or not at all.
struct Stopped {};

// Where the changes come from: the system's reports (SystemChanges), or a
// test's.
class ChangeSource {
public:
    virtual ~ChangeSource() = default;
    virtual bool add(const std::string& folder, bool recursive, std::string& failure) = 0;
    virtual platform::FolderWatch::Woke wait(std::vector<platform::FolderChange>& changes,
                                             std::optional<std::chrono::milliseconds> timeout) = 0;
    virtual bool stopAsked() const = 0;
};

class SystemChanges final : public ChangeSource {
public:
    bool add(const std::string& folder, bool recursive, std::string& failure) override {
        return watch_.add(folder, recursive, failure);
    }
    platform::FolderWatch::Woke wait(std::vector<platform::FolderChange>& changes,
                                     std::optional<std::chrono::milliseconds> timeout) override {
        return watch_.wait(changes, timeout);
    }
    bool stopAsked() const override { return watch_.stopAsked(); }

private:
    platform::FolderWatch watch_;
};

// How long a change must be quiet before it is taken up, and how long a
// model that another program holds open for writing is waited for.
struct SettleTimes {
    std::chrono::milliseconds settle{150};
    // A model held open is looked at again after the settle time, then
    // after twice as long, and so on up to `heldLongest`; still held after
    // `heldLooks` looks, it is said so once and left until it changes again.
    std::chrono::milliseconds heldLongest{2000};
    int heldLooks = 6;
};

// What settled changes call for.
struct Work {
    // The system dropped changes: everything is to be checked again.
    bool everything = false;
    // The entries of each folder to check again (not counted as folders).
    std::vector<ModelFolder> folders;
    // Something that a check had found is gone (a model or folder deleted),
    // or a folder came: the last state changed even where nothing is to be
    // checked.
    bool changed = false;

    bool empty() const { return !everything && folders.empty() && !changed; }
};

class Watch {
public:
    // Lines for the user about the watch itself ("no longer watching
    // assets: it is gone"), without the program's name.
    using Say = std::function<void(const std::string& line)>;

    // The folders and model files `paths` (none: the current folder), and
    // with `recursive` every folder below each folder, as a check walks
    // them. `source`: where changes come from (the system's when null).
    Watch(std::vector<std::string> paths, bool recursive, Say say, ChangeSource* source = nullptr,
          SettleTimes times = SettleTimes());
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Starts watching, before the first check, so that no change after it
    // goes unseen. A path that is not there is passed over (the check says
    // so). False, with `failure` naming the path and why, when the system
    // refuses to watch one.
    bool start(std::string& failure);

    // The sink a check of everything reports to (the first check, or a page
    // made again whole): it hands everything on to `next` and keeps what is
    // found, in place of all that was known. Throws Stopped when a stop is
    // asked.
    Sink& recording(Sink& next);

    // Waits until changes have settled, and says in `work` what they call
    // for. False when a stop is asked, or when nothing is left to watch
    // (nothingLeft()).
    bool next(Work& work);
    // Checks again what `work` names with `options`, into the sink last
    // given to recording(): its lines as a check of those entries alone
    // prints them. Throws Stopped when a stop is asked.
    void check(const Work& work, const CheckOptions& options);

    // Every path given is gone.
    bool nothingLeft() const { return roots_.empty(); }
    bool stopAsked() const { return source_->stopAsked(); }
    // The counts of a check of the last state (without the side files
    // written, which the report counts).
    Tally tally();

    // What a check found of one entry of a folder: a model (with its
    // verdicts), or an orphan or leftover.
    struct Verdict {
        bool problem = false;
        Problem kind = Problem::Missing;
    };
    struct Entry {
        bool model = false;
        std::vector<Verdict> verdicts;
    };
    struct FolderState {
        bool whole = true;                     // all its entries are looked at (not only models given as files)
        bool counted = true;                   // counted as a folder checked
        std::set<std::string> given;           // models given as files, for a folder that is not whole
        std::map<std::string, Entry> entries;  // by name
    };

private:
    class Recorder;
    struct Root {
        std::string path;    // as given
        std::string folder;  // the folder watched: the path, or a model file's folder
        bool model = false;  // a model file
    };
    struct Pending {
        std::chrono::steady_clock::time_point due;
        bool writing = false;  // a writer holds it (Linux: written to, not closed since)
        platform::FileLook look;
        int heldLooks = 0;
    };
    using Clock = std::chrono::steady_clock;

    void take(const platform::FolderChange& change, std::set<std::pair<std::string, std::string>>& touched, Work& work);
    void folderCame(const std::string& path, Work& work);
    // Forgets the folders at `path` and below it.
    bool forgetFolders(const std::string& path);
    void rootGone(const std::string& folder, Work& work);
    // The changes settled by now, into `settled` by folder; the time until
    // the next is due, if one is.
    std::optional<std::chrono::milliseconds> settle(std::map<std::string, std::set<std::string>>& settled);
    void plan(const std::string& folder, const std::set<std::string>& names, Work& work);
    bool relevant(const FolderState& folder, const std::string& name) const;

    std::vector<std::string> paths_;
    bool recursive_;
    Say say_;
    std::unique_ptr<ChangeSource> ownSource_;
    ChangeSource* source_;
    SettleTimes times_;
    std::vector<Root> roots_;
    std::map<std::string, FolderState> folders_;
    std::map<std::pair<std::string, std::string>, Pending> pending_;
    // Side files this watch wrote, as a look found them just after: their
    // own reports of change are no change.
    std::map<std::string, platform::FileLook> written_;
    // For the work last planned: the entries of each folder that its check
    // replaces.
    std::map<std::string, std::set<std::string>> scopes_;
    bool overflowed_ = false;
    std::unique_ptr<Recorder> recorder_;
};

}  // namespace tree
