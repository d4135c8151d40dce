// Tells whether the side files beside the models of a folder are what the two
// tools would leave there now, and what else lies there that should not.
// What each tool would leave is its outcome for the model
// (extentgen::boundsOutcome, attachgen::tagOutcome), worked out by the tools'
// own code, reading no more of the model than the tools do, and compared with
// the files present. Nothing is written or changed here.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "md3/model.h"
#include "sidefile/outcome.h"
#include "tree/tree_walk.h"

namespace tree {

// Thrown when a model cannot be checked at all (there is not the memory to
// work out what the tools would make of it): nothing true can be said of its
// side files, so the check of the whole cannot go on.
struct CheckFailed : std::runtime_error {
    CheckFailed(std::string modelPath, std::string why)
        : std::runtime_error(why), path(std::move(modelPath)), reason(std::move(why)) {}
    std::string path;
    std::string reason;
};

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

// The kind of problem a side file in `state` is, as the report names it (a
// Shared one is a conflict); for Current, whose file is no problem, Missing.
Problem problemOf(SideState state);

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
    md3::Model model;
};

// One line of the report and what it is about, in parts for a report that
// machines read (each empty where the line has none).
struct Finding {
    bool problem = true;
    Problem kind = Problem::Missing;
    std::string line;
    std::string model;                // ok, refused, missing, stale, unexpected, blocked: the model's path
    std::vector<std::string> models;  // conflict: the models' paths
    std::string sideFile;             // missing, stale, unexpected, conflict, blocked, orphan: its path
    std::string file;                 // leftover: its path
    std::string tool;                 // refused, and a side file's problem but an orphan's: "extentgen" or "attachgen"
    std::string words;                // refused: the tool's own words
    std::string reason;               // refused, blocked: the reason in plain words
    // The path of what it is about: the model (for a conflict, the first
    // model of those that share), or the orphan or leftover file.
    std::string path;
};

struct FolderCheck {
    std::size_t models = 0;
    bool counted = true;  // the folder's ModelFolder::counted
    // In the order of the names they are about: per model its refusals and
    // side-file problems (or "ok PATH"), the folder's conflicts, orphans and
    // leftovers.
    std::vector<Finding> findings;
};

// Hands each model's check to whoever wants more than the findings, as soon
// as the model is checked; the receiver may take it (move it). It is not kept
// afterwards: a check holds one model at a time.
using ModelReport = std::function<void(ModelCheck& check)>;

// Threads that read and check models: `threads` in all, the caller's among
// them. Work is handed over in batches, taken up in the order it was handed
// over, and a caller waiting for a batch works on the pool's batches
// meanwhile, so that with one thread the caller does it all.
class CheckPool {
public:
    explicit CheckPool(std::size_t threads);
    ~CheckPool();
    CheckPool(const CheckPool&) = delete;
    CheckPool& operator=(const CheckPool&) = delete;

    std::size_t threads() const { return threads_.size() + 1; }

    // Work handed to the pool: work(i) for each i below count.
    struct Batch {
        std::function<void(std::size_t)> work;
        std::size_t count = 0;
        std::size_t next = 0;  // the next i to be taken up
        std::size_t done = 0;  // the calls that have returned
        std::exception_ptr failure;
    };
    using Ticket = std::shared_ptr<Batch>;

    // Hands over work(i) for each i below `count`, and returns at once.
    Ticket start(std::size_t count, std::function<void(std::size_t)> work);
    // True when every call of the batch has returned.
    bool isDone(const Ticket& batch);
    // Returns when every call of the batch has returned, working on the
    // pool's batches meanwhile. A call that threw is thrown again here.
    void wait(const Ticket& batch);
    // start and wait.
    void run(std::size_t count, const std::function<void(std::size_t)>& work);

private:
    void serve();
    // Takes up the next call of the oldest batch with calls left, if any;
    // called and returns with the lock held.
    bool workOnce(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Ticket> queue_;  // batches with calls not yet taken up
    bool stop_ = false;
};

// The line of a model that `tool` refuses: "refused PATH (TOOL): WORDS:
// REASON", the tool's own words and then the reason in plain words.
std::string refusedLine(const ModelCheck& check, const char* tool, const sidefile::Outcome& outcome);

// Checks every model of `folder` and the side files around them. With
// `withModel`, each check handed to `onModel` holds the bounds tool's model.
// `mend`, when given, gets each model's check before its findings are made
// from it, and may change where its side files stand (sidecheck --update
// writes the missing and stale ones and makes them current), so that a model
// is read once to be both mended and reported.
// With a `pool`, the models are read and checked on its threads.
FolderCheck checkFolder(const ModelFolder& folder, const ModelReport& onModel = nullptr, bool withModel = false,
                        const ModelReport& mend = nullptr, CheckPool* pool = nullptr);

// Checks folder after folder as checkFolder does, the pool's threads reading
// the models of the folders after the one being reported: each folder's
// check is handed to `onChecked` in the order the folders were added, with
// the same findings as checkFolder gives. At most about `ahead` models are
// read ahead of the report (at least one folder's); with a pool of one
// thread each folder is checked as it is added.
class FolderChecks {
public:
    using FolderReport = std::function<void(const FolderCheck& check)>;
    FolderChecks(CheckPool& pool, std::size_t ahead, ModelReport onModel, ModelReport mend, FolderReport onChecked);
    // Waits for the models being read, reporting nothing more.
    ~FolderChecks();
    FolderChecks(const FolderChecks&) = delete;
    FolderChecks& operator=(const FolderChecks&) = delete;
    // Takes the folder's lists, starts reading its models, and reports the
    // folders before it that are read.
    void add(ModelFolder& folder);
    // Reports every folder added.
    void finish();

private:
    struct Pending {
        ModelFolder folder;
        std::vector<ModelCheck> read;
        CheckPool::Ticket ticket;
    };
    void reportOldest();

    CheckPool& pool_;
    std::size_t ahead_;
    ModelReport onModel_;
    ModelReport mend_;
    FolderReport onChecked_;
    std::deque<std::unique_ptr<Pending>> pending_;
    std::size_t reading_ = 0;  // models of the pending folders
};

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
