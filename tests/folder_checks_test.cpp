// Checking folders on a pool of threads, read ahead of their report: the
// models and findings come out as one thread gives them, folder by folder in
// the order added, however far ahead the threads may read and however little
// they may hold.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    void wrote(const tree::ModelCheck&, const tree::ToolCheck& side) override {
        events.push_back("wrote " + side.side.path);
    }
    void model(const tree::ModelCheck& check) override {
        events.push_back("model " + check.path + (check.model.objects.empty() ? "" : " (kept)"));
    }
    void finding(const tree::Finding& finding) override { events.push_back(tree::lineOf(finding)); }
};

// Everything handed to the sink for every folder of `root`, checked with
// `threads` threads reading at most `ahead` ahead.
std::vector<std::string> reportOf(const TempFolder& root, std::size_t threads, tree::ReadAhead ahead,
                                  bool keepModels = false) {
    Recorder sink;
    tree::CheckOptions options;
    options.threads = threads;
    options.ahead = ahead;
    options.keepModels = keepModels;
    tree::FolderChecks checks(options, sink);
    tree::Walk walk;
    walk.onFolder = [&checks](tree::ModelFolder& folder) { checks.add(folder); };
    tree::walkTree({root.path()}, true, false, walk);
    checks.finish();
    EXPECT_EQ(checks.tally().models, 21u);
    EXPECT_EQ(checks.tally().folders, 4u);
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
}

}  // namespace
}  // namespace md3test
