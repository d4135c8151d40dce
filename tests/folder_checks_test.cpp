// Checking folders on a pool of threads, read ahead of their report: the
// findings come out as one thread gives them, folder by folder in the order
// added, however far ahead the threads read; and a check that throws is
// thrown to whoever waits for it.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/temp_folder.h"
#include "testsupport/md3_builder.h"
#include "tree/side_check.h"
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

// The report's lines of every folder of `root`, checked with `threads`
// threads reading at most `ahead` models ahead (one thread: as checkFolder
// gives them, folder by folder).
std::vector<std::string> reportOf(const TempFolder& root, std::size_t threads, std::size_t ahead) {
    std::vector<std::string> lines;
    tree::CheckPool pool(threads);
    std::size_t models = 0;
    tree::FolderChecks checks(
        pool, ahead, [&models](tree::ModelCheck&) { ++models; }, nullptr,
        [&lines](const tree::FolderCheck& check) {
            for (const tree::Finding& finding : check.findings) lines.push_back(finding.line);
            lines.push_back("-- " + std::to_string(check.models) + " models");
        });
    tree::Walk walk;
    walk.onFolder = [&checks](tree::ModelFolder& folder) { checks.add(folder); };
    tree::walkTree({root.path()}, true, false, walk);
    checks.finish();
    EXPECT_EQ(models, 21u);
    return lines;
}

TEST(FolderChecks, ReportIsTheSameHoweverFarAheadTheThreadsRead) {
    TempFolder root;
    plantFolders(root);
    const std::vector<std::string> one = reportOf(root, 1, 0);
    ASSERT_EQ(std::count(one.begin(), one.end(), "-- 7 models"), 3) << "the folders were not all reported";
    for (std::size_t threads : {2, 4}) {
        for (std::size_t ahead : {0, 1, 7, 1000}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", ahead " + std::to_string(ahead));
            EXPECT_EQ(reportOf(root, threads, ahead), one);
        }
    }
}

TEST(CheckPool, EveryCallIsMadeOnceAndAFailureReachesTheWaiter) {
    tree::CheckPool pool(3);
    std::vector<std::atomic<int>> calls(1000);
    const auto first = pool.start(calls.size(), [&calls](std::size_t i) { ++calls[i]; });
    const auto failing = pool.start(10, [](std::size_t i) {
        if (i == 7) throw std::runtime_error("model 7");
    });
    EXPECT_THROW(
        {
            try {
                pool.wait(failing);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "model 7");
                throw;
            }
        },
        std::runtime_error);
    pool.wait(first);
    for (std::size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i], 1) << i;
    // The pool still works after a failure.
    std::atomic<int> after{0};
    pool.run(5, [&after](std::size_t) { ++after; });
    EXPECT_EQ(after, 5);
}

}  // namespace
}  // namespace md3test
