// sidecheck as a pipeline runs it: in folders where the real tools have just
// run, then with side files changed, removed or left beside refused models,
// and with arguments it must turn away.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"

namespace fs = std::filesystem;

namespace md3test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Every entry under the folder: a file's bytes, or a mark for a folder.
std::map<std::string, std::string> snapshot(const TempFolder& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        const std::string name = fs::relative(entry.path(), folder.path()).string();
        entries[name] = entry.is_directory() ? "<folder>" : folder.read(name);
    }
    return entries;
}

struct Check {
    ToolRun run;
    std::vector<std::string> lines;  // the lines about models, sorted
    std::string summary;             // the last line
};

// Runs sidecheck in `root` with `arguments`, and checks that it left every
// entry under `root` as it was.
Check runSidecheck(const TempFolder& root, const std::vector<std::string>& arguments = {}, const std::string& in = "") {
    const auto before = snapshot(root);
    Check check;
    check.run = runTool("sidecheck", in.empty() ? root.path() : root.file(in), Streams::Separate, arguments);
    EXPECT_TRUE(check.run.exited);
    EXPECT_EQ(snapshot(root), before) << "sidecheck changed the folder";
    check.lines = linesOf(check.run.out);
    if (!check.lines.empty()) {
        check.summary = check.lines.back();
        check.lines.pop_back();
    }
    std::sort(check.lines.begin(), check.lines.end());
    return check;
}

// Runs extentgen, then attachgen, in `folder`, and says what sidecheck should
// report afterwards for each model, sorted: the refusals in the tools' own
// words, taken from their console lines, or "ok NAME".
std::vector<std::string> runBothTools(const std::string& folder) {
    const ToolRun extentgen = runTool("extentgen", folder);
    const ToolRun attachgen = runTool("attachgen", folder);
    EXPECT_EQ(extentgen.exitCode, 0);
    EXPECT_EQ(attachgen.exitCode, 0);

    std::map<std::string, std::vector<std::string>> verdicts;
    // extentgen: "File Found:NAME", the loader's lines, "Failed to load md3".
    std::string model;
    std::vector<std::string> loaderLines;
    for (const std::string& line : linesOf(extentgen.err)) {
        if (startsWith(line, "File Found:")) {
            model = line.substr(11);
            verdicts[model];
            loaderLines.clear();
        } else if (line == "Failed to load md3") {
            if (loaderLines.empty()) loaderLines.push_back(line);
            for (const std::string& reason : loaderLines) {
                verdicts[model].push_back("refused " + model + " (extentgen): " + reason);
            }
        } else {
            loaderLines.push_back(line);
        }
    }
    // attachgen: "File Found: NAME", then a failure line or the tag file.
    for (const std::string& line : linesOf(attachgen.out)) {
        if (startsWith(line, "File Found: ")) {
            model = line.substr(12);
        } else if (line == "Failed to load md3" || line == "Failed to write tag file") {
            verdicts[model].push_back("refused " + model + " (attachgen): " + line);
        }
    }

    std::vector<std::string> expected;
    for (const auto& [name, refusals] : verdicts) {
        if (refusals.empty()) expected.push_back("ok " + name);
        expected.insert(expected.end(), refusals.begin(), refusals.end());
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}

std::string summary(int checked, int current) {
    return std::to_string(checked) + (checked == 1 ? " model" : " models") + " checked: " + std::to_string(current) +
           " current, " + std::to_string(checked - current) + " with problems";
}

// Every kind of model the tests know, the tools' refusals included: right
// after both tools ran, every side file is current, and sidecheck refuses
// each model that a tool refused, in that tool's words.
TEST(Sidecheck, AgreesWithBothToolsOnEveryKindOfModel) {
    TempFolder folder;
    std::vector<NamedModel> models = wellFormedModels();
    for (const auto& more : {unidentifiedModels(), hostileModels(64 << 10)}) {
        models.insert(models.end(), more.begin(), more.end());
    }
    models.push_back({"LOUD.MD3", buildModel(sampleShip()).bytes});
    for (const NamedModel& model : models) folder.write(model.name, model.bytes);
    fs::create_directory(folder.file("folder.md3"));
    const std::vector<std::string> expected = runBothTools(folder.path());
    ASSERT_TRUE(folder.exists("LOUD.bounds") && folder.exists("LOUD.tag"));

    const Check check = runSidecheck(folder);
    EXPECT_EQ(check.run.exitCode, 0) << check.run.out << check.run.err;
    EXPECT_EQ(check.lines, expected);
    const int checked = static_cast<int>(models.size()) + 1;
    EXPECT_EQ(check.summary, summary(checked, checked));
    EXPECT_EQ(check.run.err, "");
}

// One fault per model, each in a folder where both tools have run; sidecheck
// is given the folder.
TEST(Sidecheck, NamesEverySideFileThatIsNotAsTheToolsLeaveIt) {
    TempFolder root;
    fs::create_directory(root.file("assets"));
    const auto at = [](const std::string& name) { return "assets/" + name; };
    const std::string ship = buildModel(sampleShip()).bytes;
    const std::string crate = buildModel(sampleCrate()).bytes;
    std::string version14 = ship;
    putInt32(version14, offsets::kVersion, 14);
    std::string tagsPastEnd = ship;
    putInt32(tagsPastEnd, offsets::kNumOfTags, 1000);
    std::string negativeTagOffset = ship;
    putInt32(negativeTagOffset, offsets::kOfsTags, -112);
    const std::map<std::string, std::string> models = {{"ship.md3", ship},
                                                       {"crate.md3", crate},
                                                       {"a.md3", ship},
                                                       {"b.md3", crate},
                                                       {"c.md3", ship},
                                                       {"untouched.md3", crate},
                                                       {"version14.md3", version14},
                                                       {"tags_past_end.md3", tagsPastEnd},
                                                       {"negative_tag_offset.md3", negativeTagOffset}};
    for (const auto& [name, bytes] : models) root.write(at(name), bytes);
    const std::vector<std::string> afterTools = runBothTools(root.file("assets"));

    const Check current = runSidecheck(root, {"assets"});
    EXPECT_EQ(current.run.exitCode, 0) << current.run.out << current.run.err;
    EXPECT_EQ(current.lines, afterTools);
    for (const char* refused :
         {"refused version14.md3 (extentgen): Invalid file format (Version not 15):version14.md3!",
          "refused tags_past_end.md3 (attachgen): Failed to write tag file",
          "refused negative_tag_offset.md3 (attachgen): Failed to write tag file"}) {
        EXPECT_EQ(std::count(current.lines.begin(), current.lines.end(), refused), 1) << refused;
    }
    ASSERT_EQ(root.read(at("tags_past_end.tag")), "");

    struct Fault {
        const char* what;
        std::string model;
        std::function<void()> make;
        std::string line;
    };
    const Fault faults[] = {
        {"a tag record changed", "ship.md3",
         [&] {
             std::string tag = root.read(at("ship.tag"));
             tag[20] ^= 1;
             root.write(at("ship.tag"), tag);
         },
         "stale ship.tag"},
        {"a bounds file removed", "crate.md3", [&] { fs::remove(root.file(at("crate.bounds"))); },
         "missing crate.bounds"},
        {"a bounds file beside a model that extentgen refuses", "version14.md3",
         [&] { root.write(at("version14.bounds"), root.read(at("ship.bounds"))); }, "unexpected version14.bounds"},
        {"a tag file beside a model whose tags attachgen cannot find", "negative_tag_offset.md3",
         [&] { root.write(at("negative_tag_offset.tag"), root.read(at("ship.tag"))); },
         "unexpected negative_tag_offset.tag"},
        {"content in the 0-byte tag file left for tags past the end", "tags_past_end.md3",
         [&] { root.write(at("tags_past_end.tag"), root.read(at("ship.tag"))); }, "stale tags_past_end.tag"},
        {"a bounds file one byte longer", "a.md3",
         [&] { root.write(at("a.bounds"), root.read(at("a.bounds")) + '\0'); }, "stale a.bounds"},
        {"a folder in a tag file's place", "b.md3",
         [&] {
             fs::remove(root.file(at("b.tag")));
             fs::create_directory(root.file(at("b.tag")));
         },
         "missing b.tag"},
        {"a tag file cut to 0 bytes", "c.md3", [&] { root.write(at("c.tag"), ""); }, "stale c.tag"},
    };
    std::vector<std::string> expected = afterTools;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        fault.make();
        expected.erase(std::remove(expected.begin(), expected.end(), "ok " + fault.model), expected.end());
        expected.push_back(fault.line);
    }
    std::sort(expected.begin(), expected.end());

    const Check check = runSidecheck(root, {"assets"});
    EXPECT_EQ(check.run.exitCode, 1);
    EXPECT_EQ(check.lines, expected);
    const int checked = static_cast<int>(models.size());
    EXPECT_EQ(check.summary, summary(checked, checked - static_cast<int>(std::size(faults))));
}

TEST(Sidecheck, ExitStatusForFoldersAndArguments) {
    TempFolder root;
    fs::create_directory(root.file("empty"));
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    struct Case {
        const char* what;
        std::string in;  // where it runs, under root
        std::vector<std::string> arguments;
        int exitCode;
        std::string firstLine;  // of standard output; none for 2
    };
    const Case cases[] = {
        {"an empty current folder", "empty", {}, 0, summary(0, 0)},
        {"an empty folder given", "", {"empty"}, 0, summary(0, 0)},
        {"--help", "", {"--help"}, 0, "Usage: sidecheck [FOLDER]"},
        {"a folder that does not exist", "", {"nowhere"}, 2, ""},
        {"a file for a folder", "", {"ship.md3"}, 2, ""},
        {"two folders", "", {"empty", "empty"}, 2, ""},
        {"an unknown option", "", {"--quiet"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Check check = runSidecheck(root, c.arguments, c.in);
        EXPECT_EQ(check.run.exitCode, c.exitCode);
        const std::vector<std::string> out = linesOf(check.run.out);
        EXPECT_EQ(out.empty() ? "" : out.front(), c.firstLine);
        // What went wrong is said on standard error, and only then.
        EXPECT_EQ(check.run.err.empty(), c.exitCode != 2) << check.run.err;
    }
}

}  // namespace
}  // namespace md3test
