// --version on every program and --help on the two tools: given alone, they
// print to standard output and exit 0 without touching the folder (attachgen
// without its key wait, which the runner would otherwise end); given with
// anything else, the tools ignore them as they ignore every argument.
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

// With another argument beside it, --help is one more ignored argument: the
// tool works on the folder as ever.
TEST(VersionAndHelp, ToolsIgnoreThemBesideOtherArguments) {
    for (const char* tool : {"extentgen", "attachgen"}) {
        SCOPED_TRACE(tool);
        TempFolder folder;
        folder.write("ship.md3", buildModel(sampleShip()).bytes);
        const ToolRun run = runTool(tool, folder.path(), Streams::Separate, {"--help", "--version"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(withoutCarriageReturns(run.out).find("Usage:"), std::string::npos);
        EXPECT_TRUE(folder.exists(sideName("ship.md3", std::string(tool) == "extentgen" ? "bounds" : "tag")));
    }
}

}  // namespace
}  // namespace md3test
