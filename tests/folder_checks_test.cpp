// Checking folders on a pool of threads, read ahead of their report: the
// models and findings come out as one thread gives them, folder by folder in
// the order added, however far ahead the threads may read and however little
// they may hold.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/directory_search.h"
#include "tests/temp_folder.h"
#include "testsupport/md3_builder.h"
#include "tree/pipeline.h"
#include "tree/tree_walk.h"

namespace md3test {
namespace {

// Three folders of models without side files, one refused, a stale side file
// and an orphan.
void plantFolders(const TempFolder& root) {
    const std::string ship = buildModel(sampleShip()).bytes;
    const std::string crate = buildModel(sampleCrate()).bytes;
    for (const char* folder : {"a", "b", "c"}) {
        std::filesystem::create_directory(root.file(folder));
        for (int i = 0; i < 5; ++i) root.write(std::string(folder) + "/m" + std::to_string(i) + ".md3", ship);
        root.write(std::string(folder) + "/crate.md3", crate);
        root.write(std::string(folder) + "/empty.md3", "");
        root.write(std::string(folder) + "/m1.bounds", "stale");
        root.write(std::string(folder) + "/ghost.tag", "");
    }
}

// What a check hands its sink, in order: each model's check, what --update
// wrote, and the findings in sidecheck's words.
class Recorder final : public tree::Sink {
public:
    std::vector<std::string> events;
    // Run as each folder's report starts, after the walk listed it.
    std::function<void()> onFolder;
    void folder(const tree::ModelFolder&) override {
        if (onFolder) onFolder();
    }
    void wrote(const tree::ModelCheck&, const tree::ToolCheck& side) override {
        events.push_back("wrote " + side.side.path);
    }
    void removed(const tree::Finding& found) override { events.push_back("removed " + tree::fileOf(found)); }
    void notRemoved(const tree::Finding& found, const std::string& why) override {
        events.push_back("kept " + tree::fileOf(found) + ": " + why);
    }
    void model(const tree::ModelCheck& check) override {
        events.push_back("model " + check.path + (check.model.objects.empty() ? "" : " (kept)"));
    }
    void finding(const tree::Finding& finding) override { events.push_back(tree::lineOf(finding)); }
    void folderEnd(const tree::ModelFolder& folder) override { events.push_back("end of " + folder.path); }
};

// Checks the folder `root` (and, when `recursive`, those below it) with
// `options` into `sink`, each folder handed over as the walk lists it; the
// counts of what was reported.
tree::Tally checkFolders(const std::string& root, bool recursive, const tree::CheckOptions& options, tree::Sink& sink) {
    tree::FolderChecks checks(options, sink);
    tree::Walk walk;
    walk.onFolder = [&checks](tree::ModelFolder& folder) { checks.add(folder); };
    tree::walkTree({root}, recursive, false, walk);
    checks.finish();
    return checks.tally();
}

// Everything handed to the sink for every folder of `root`, checked with
// `threads` threads reading at most `ahead` ahead.
std::vector<std::string> reportOf(const TempFolder& root, std::size_t threads, tree::ReadAhead ahead,
                                  bool keepModels = false) {
    Recorder sink;
    tree::CheckOptions options;
    options.threads = threads;
    options.ahead = ahead;
    options.keepModels = keepModels;
    const tree::Tally tally = checkFolders(root.path(), true, options, sink);
    EXPECT_EQ(tally.models, 21u);
    EXPECT_EQ(tally.folders, 4u);
    return sink.events;
}

TEST(FolderChecks, ReportIsTheSameHoweverFarAheadTheThreadsRead) {
    TempFolder root;
    plantFolders(root);
    const std::vector<std::string> one = reportOf(root, 1, {});
    ASSERT_EQ(std::count_if(one.begin(), one.end(), [](const std::string& e) { return e.rfind("model ", 0) == 0; }),
              21);
    for (std::size_t threads : {2, 4}) {
        for (const tree::ReadAhead ahead :
             {tree::ReadAhead{0, 0}, tree::ReadAhead{1, 1}, tree::ReadAhead{7, 4096}, tree::ReadAhead{1000, 1 << 30}}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", ahead " + std::to_string(ahead.models) +
                         " models, " + std::to_string(ahead.bytes) + " bytes");
            EXPECT_EQ(reportOf(root, threads, ahead), one);
        }
    }
    // A sink that draws the models gets each with its model, in the same
    // order, however little may be held ahead.
    std::vector<std::string> kept = reportOf(root, 3, {1000, 1}, true);
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                            [](const std::string& e) { return e.find(" (kept)") != std::string::npos; }),
              18);  // all but the empty models
    for (std::string& event : kept) {
        const std::size_t mark = event.find(" (kept)");
        if (mark != std::string::npos) event.erase(mark);
    }
    EXPECT_EQ(kept, one);
    // Each folder's end comes after its findings, once for each folder.
    EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const std::string& e) { return e.rfind("end of ", 0) == 0; }),
              4);
    EXPECT_EQ(one.back(), "end of " + platform::joinPath(root.path(), "c"));  // as the walk joins it
}

// A check that keeps side files keeps the bytes of each stale one as they lie
// on disk, and no others: none of a current or missing one, none of one
// longer than it keeps; and what it keeps counts in what it holds.
TEST(FolderChecks, KeepsTheBytesOfStaleSideFilesWhenAsked) {
    TempFolder folder;
    for (const char* model : {"current.md3", "stale.md3", "long.md3", "missing.md3"}) {
        folder.write(model, buildModel(sampleShip()).bytes);
    }
    {
        // The side files as the tools write them, through the check's own
        // mending.
        Recorder sink;
        tree::CheckOptions options;
        options.mend = true;
        ASSERT_EQ(checkFolders(folder.path(), false, options, sink).current, 4u);
    }
    folder.write("stale.bounds", "stale");
    folder.write("long.bounds", std::string(tree::kKeptSideFileBytes + 1, 'x'));
    std::filesystem::remove(folder.file("missing.bounds"));
    tree::ModelReader reader;
    const auto check = [&](const char* model, tree::Keep keep) {
        return tree::checkModel(folder.path(), model, reader, keep);
    };
    const struct {
        const char* model;
        tree::SideState state;
        std::string present;
    } cases[] = {
        {"current.md3", tree::SideState::Current, ""},
        {"stale.md3", tree::SideState::Stale, "stale"},
        {"long.md3", tree::SideState::Stale, ""},
        {"missing.md3", tree::SideState::Missing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const tree::ModelCheck kept = check(c.model, tree::Keep{false, true});
        const tree::ModelCheck plain = check(c.model, tree::Keep{});
        EXPECT_EQ(kept.bounds.side.state, c.state);
        EXPECT_EQ(plain.bounds.side.state, c.state);
        EXPECT_EQ(std::string(kept.bounds.side.present.begin(), kept.bounds.side.present.end()), c.present);
        EXPECT_TRUE(plain.bounds.side.present.empty());
        EXPECT_EQ(tree::heldBy(kept), tree::heldBy(plain) + c.present.size());
        EXPECT_EQ(kept.tag.side.state, tree::SideState::Current);
        EXPECT_TRUE(kept.tag.side.present.empty());
    }
}

// --prune removes only what the check found, as it found it: an orphan
// whose model came, or that a folder took the place of, after its folder was
// listed stays and is named, with why; one gone meanwhile is no problem and
// was not removed by this run.
TEST(FolderChecks, PruneRemovesOnlyWhatWasFound) {
    TempFolder folder;
    folder.write("ship.md3", buildModel(sampleShip()).bytes);
    for (const char* name : {"came.tag", "folder.bounds", "gone.tag", ".dead.tag.1.0a1b2c3d.tmp"}) {
        folder.write(name, "");
    }
    Recorder sink;
    sink.onFolder = [&folder] {
        folder.write("came.MD3", "");
        std::filesystem::remove(folder.file("folder.bounds"));
        std::filesystem::create_directory(folder.file("folder.bounds"));
        std::filesystem::remove(folder.file("gone.tag"));
    };
    tree::CheckOptions options;
    options.mend = true;
    options.prune = true;
    const tree::Tally tally = checkFolders(folder.path(), false, options, sink);
    const auto path = [&folder](const std::string& name) { return platform::joinPath(folder.path(), name); };
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "wrote " + path("ship.bounds"),
                               "wrote " + path("ship.tag"),
                               "model " + path("ship.md3"),
                               "removed " + path(".dead.tag.1.0a1b2c3d.tmp"),
                               "kept " + path("came.tag") + ": its model has come",
                               "kept " + path("folder.bounds") + ": it is a folder",
                               "orphan " + path("came.tag"),
                               "orphan " + path("folder.bounds"),
                               "ok " + path("ship.md3"),
                               "end of " + folder.path(),
                           }));
    EXPECT_TRUE(folder.exists("came.tag"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("folder.bounds")));
    EXPECT_EQ(tally.problemCount(), 2u);
}

}  // namespace
}  // namespace md3test
