// --version on every program and --help on the two tools: given alone, they
// print to standard output and exit 0 without touching the folder (attachgen
// without its key wait, which the runner would otherwise end); given with
// anything else, the tools ignore them as they ignore every argument, and
// say so.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"

namespace md3test {
namespace {

TEST(VersionAndHelp, PrintAndTouchNothing) {
    struct Case {
        const char* tool;
        std::vector<std::string> arguments;
        std::string firstLine;
    };
    const std::string version = MD3TOOLS_VERSION;
    const Case cases[] = {
        {"extentgen", {"--version"}, "extentgen " + version}, {"attachgen", {"--version"}, "attachgen " + version},
        {"sidecheck", {"--version"}, "sidecheck " + version}, {"sideview", {"--version"}, "sideview " + version},
        {"extentgen", {"--help"}, "Usage: extentgen"},        {"attachgen", {"--help"}, "Usage: attachgen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.front());
        TempFolder folder;
        folder.write("ship.md3", buildModel(sampleShip()).bytes);
        const ToolRun run = runTool(c.tool, folder.path(), Streams::Separate, c.arguments);
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        const std::string out = withoutCarriageReturns(run.out);
        EXPECT_EQ(out.substr(0, out.find('\n')), c.firstLine);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(folder.list(), std::vector<std::string>{"ship.md3"});
    }
}

// Any other arguments (--help beside another, a folder, a typo) are ignored,
// but not silently: one line first, on the stream where the tool reports
// (extentgen's standard error, attachgen's standard output), says that it
// takes none and works on the current folder, named by its path; then the
// tool works on the folder as ever.
TEST(VersionAndHelp, ToolsSayTheyIgnoreOtherArguments) {
    struct Case {
        const char* tool;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"extentgen", {"--help", "--version"}},
        {"extentgen", {"../models/players/gargoyle"}},
        {"attachgen", {"--hlep"}},
        {"attachgen", {"-r", "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.front());
        TempFolder folder;
        folder.write("ship.md3", buildModel(sampleShip()).bytes);
        const ToolRun run = runTool(c.tool, folder.path(), Streams::Separate, c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        const bool extentgen = std::string(c.tool) == "extentgen";
        const std::string reported = withoutCarriageReturns(extentgen ? run.err : run.out);
        const std::string first = reported.substr(0, reported.find('\n'));
        const std::string said =
            std::string(c.tool) + " takes no arguments: it works on the models of the current folder, ";
        ASSERT_EQ(first.rfind(said, 0), 0u) << reported;
        // The folder by its path, as the system names it (a Windows program
        // under an emulator names it its own way).
        if (isNativeTool(c.tool)) {
            EXPECT_EQ(std::filesystem::equivalent(first.substr(said.size()), folder.path()), true) << first;
        }
        EXPECT_EQ(reported.substr(reported.find('\n') + 1, 20).rfind(extentgen ? "File Found:" : "File Found: ", 0),
                  0u);
        EXPECT_EQ(withoutCarriageReturns(run.out).find("Usage:"), std::string::npos);
        EXPECT_TRUE(folder.exists(sideName("ship.md3", extentgen ? "bounds" : "tag")));
    }
    // Without arguments the tools print no such line.
    TempFolder folder;
    folder.write("ship.md3", buildModel(sampleShip()).bytes);
    EXPECT_EQ(withoutCarriageReturns(runTool("extentgen", folder.path()).err).rfind("File Found:ship.md3", 0), 0u);
}

}  // namespace
}  // namespace md3test
