// Tells whether the side files beside the models of a folder are what the two
// tools would leave there now, and what else lies there that should not.
// What each tool would leave is its outcome for the model
// (extentgen::boundsOutcome, attachgen::tagOutcome), worked out by the tools'
// own code, reading no more of the model than the tools do, and compared with
// the files present. Nothing is written or changed here.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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

// One line of the report and what it is about, in parts for a report that
// machines read (each empty where the line has none).
struct Finding {
    bool problem = true;
    Problem kind = Problem::Missing;
    std::string line;
    std::string model;                // ok, refused: the model's path
    std::vector<std::string> models;  // conflict: the models' paths
    std::string sideFile;             // missing, stale, unexpected, conflict, blocked, orphan: its path
    std::string file;                 // leftover: its path
    std::string tool;                 // refused: "extentgen" or "attachgen"
    std::string words;                // refused: the tool's own words
    std::string reason;               // refused, blocked: the reason in plain words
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

// Threads that read and check the models of a folder together: `threads`
// in all, the caller's among them. The results are put back in the order of
// the models, so a report is the same with any number.
class CheckPool {
public:
    explicit CheckPool(std::size_t threads);
    ~CheckPool();
    CheckPool(const CheckPool&) = delete;
    CheckPool& operator=(const CheckPool&) = delete;

    // Calls work(i) for each i below `count`, spread over the threads, and
    // returns when every call has returned.
    void run(std::size_t count, const std::function<void(std::size_t)>& work);

private:
    void serve();
    void drain();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t)>* work_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::size_t busy_ = 0;
    std::uint64_t generation_ = 0;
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
