/*
 * Runs sidecheck and the two tools it watches as child processes, and turns their console text
 * into sorted lists of lines that tests can compare whole. One helper keeps sidecheck's own
 * report. Another works out, from what extentgen and attachgen print, what that report ought to
 * say. The tree builder runs both tools first and damages their side files afterwards, so each
 * expected problem line depends on that order. Lists are sorted on both sides of a comparison, so
 * the order of sidecheck's report has to be tested on the raw output.
 */
#include "tests/sidecheck_support.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"

namespace fs = std::filesystem;

namespace md3test {

// A line end closes a line and opens none: "a\n" gives one line, "a\n\nb" gives three with an
// empty one in the middle, and empty text gives none. A carriage return stays on its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Searching backwards from position 0 can match only at the very start, so the rest of a long text
// is not scanned. An empty prefix matches any text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Runs sidecheck in `root` (or the folder `in` below it) with `arguments`,
// and with the file `input` under it as standard input when one is named,
// and checks that it left every entry under `root` as it was.
Check runSidecheck(const TempFolder& root, const std::vector<std::string>& arguments, const std::string& in,
                   const std::string& input) {
    const auto before = root.snapshot();
    Check check;
    const std::string folder = in.empty() ? root.path() : root.file(in);
    if (input.empty()) {
        check.run = runTool("sidecheck", folder, Streams::Separate, arguments);
    } else {
        // After the script, sh takes the next word as $0 and the rest as "$@". So the list's path
        // is the file redirected, the words that follow are the command, and the quotes keep words
        // with spaces whole. With exec the tool takes the shell's place, so the exit status is the
        // tool's own.
        std::vector<std::string> command = {"sh", "-c", "exec \"$@\" < \"$0\"", root.file(input)};
        const std::vector<std::string> sidecheck = toolCommand("sidecheck");
        command.insert(command.end(), sidecheck.begin(), sidecheck.end());
        check.run = runCommand("sidecheck", command, folder, Streams::Separate, arguments);
    }
    check.run.out = withSlashes(check.run.out);
    check.run.err = withSlashes(check.run.err);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a Check cannot do.
    EXPECT_TRUE(check.run.exited);
    EXPECT_EQ(root.snapshot(), before) << "sidecheck changed the folder";
    check.lines = linesOf(check.run.out);
    // The last line is taken for the summary whatever it says. With a single line of output, lines
    // ends up empty; with none, both stay empty.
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
    // A refused model does not make either tool fail: refusals are read from the printed lines
    // alone.
    EXPECT_EQ(extentgen.exitCode, 0);
    EXPECT_EQ(attachgen.exitCode, 0);

    std::map<std::string, std::vector<std::string>> verdicts;
    // extentgen: "File Found:NAME", the loader's lines, "Failed to load md3".
    std::string model;
    std::vector<std::string> loaderLines;
    for (const std::string& line : linesOf(extentgen.err)) {
        if (startsWith(line, "File Found:")) {
            model = line.substr(11);
            // The bare lookup creates an empty entry, and a model that no later line refuses gets
            // its "ok" from it.
            verdicts[model];
            loaderLines.clear();
        } else if (line == "Failed to load md3") {
            // The loader's lines come before the failure line and are the reasons, one refusal
            // each. When it said nothing, the failure line is the reason itself: "refused
            // empty.md3 (extentgen): Failed to load md3".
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
    // The map's order is by name, but the lines begin with the verdict: "ok b.md3" has to come
    // before "refused a.md3".
    std::sort(expected.begin(), expected.end());
    return expected;
}

// The summary line: the models and folders checked, how many are current, and
// the count of each kind of problem (missing, stale, unexpected, refused,
// conflict, blocked, orphan, leftover).
std::string summary(int checked, int current, const std::vector<int>& problems, int folders) {
    // The position here is the index into `problems`, so the order must match both the printed
    // line and the callers' lists.
    static const char* const kKinds[] = {"missing",  "stale",   "unexpected", "refused",
                                         "conflict", "blocked", "orphan",     "leftover"};
    std::string line = std::to_string(checked) + (checked == 1 ? " model" : " models") + " checked";
    if (folders > 1) line += " in " + std::to_string(folders) + " folders";
    line += ": " + std::to_string(current) + " current, " + std::to_string(checked - current) + " with problems";
    // A short list is filled up with zeros: {0, 0, 0, 0, 2} gives 2 conflict and 0 for the three
    // kinds after it. These numbers count lines, not models, so they can add up to more than the
    // models with problems.
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        line += (kind == 0 ? "; " : ", ") + std::to_string(kind < problems.size() ? problems[kind] : 0) + " " +
                kKinds[kind];
    }
    return line;
}

// Must return void for ASSERT_EQ to be usable; if that fails, `problems` and `untouched` stay
// empty.
void plantProblems(PlantedTree& tree) {
    TempFolder& root = tree.root;
    fs::create_directories(root.file("assets/props"));
    const auto at = [](const std::string& name) { return "assets/props/" + name; };
    const std::string ship = buildModel(sampleShip()).bytes;
    const std::string crate = buildModel(sampleCrate()).bytes;
    // Three copies of the ship, each with one header field spoiled. The 14 and the -112 are quoted
    // in the expected lines below, so change them together.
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
                                                       {"deleted.md3", crate},
                                                       {"untouched.md3", crate},
                                                       {"version14.md3", version14},
                                                       {"tags_past_end.md3", tagsPastEnd},
                                                       {"negative_tag_offset.md3", negativeTagOffset}};
    for (const auto& [name, bytes] : models) root.write(at(name), bytes);
    root.write("assets/top.md3", crate);
    runBothTools(root.file("assets"));
    runBothTools(root.file("assets/props"));
    // Makes sure that attachgen left an empty tag file here, which the tag written over it below
    // must differ from.
    ASSERT_EQ(root.read(at("tags_past_end.tag")), "");
    // Read before anything is damaged, so these are the tools' own bytes.
    tree.untouched = {{at("untouched.bounds"), root.read(at("untouched.bounds"))},
                      {at("untouched.tag"), root.read(at("untouched.tag"))},
                      {"assets/top.bounds", root.read("assets/top.bounds")}};

    // One flipped bit keeps the length, so only a comparison of contents finds this file stale.
    // Further down, a.bounds is one byte too long and c.tag is empty.
    std::string tag = root.read(at("ship.tag"));
    tag[20] ^= 1;
    root.write(at("ship.tag"), tag);
    fs::remove(root.file(at("crate.bounds")));
    // extentgen refuses this model, so any bounds file beside it is unexpected; the next two lines
    // do the same with tags that attachgen refuses to write.
    root.write(at("version14.bounds"), root.read(at("ship.bounds")));
    root.write(at("negative_tag_offset.tag"), root.read(at("ship.tag")));
    root.write(at("tags_past_end.tag"), root.read(at("ship.tag")));
    root.write(at("a.bounds"), root.read(at("a.bounds")) + '\0');
    fs::remove(root.file(at("b.tag")));
    fs::create_directory(root.file(at("b.tag")));
    root.write(at("c.tag"), "");
    // Only the model goes: its bounds and tag files stay behind and give two orphan lines.
    fs::remove(root.file(at("deleted.md3")));
    root.write(at(".ghost.tag.4711.0a1b2c3d.tmp"), "a run that died");
    root.write(at(".preview.html.4711.0a1b2c3d.tmp"), "a sideview that died");
    tree.problems = {
        "refused assets/props/version14.md3 (extentgen): Invalid file format (Version not 15):version14.md3!: "
        "version 14, not 15",
        "refused assets/props/tags_past_end.md3 (extentgen): Truncated or corrupt file:tags_past_end.md3!: "
        "the tags run past the end of the file",
        "refused assets/props/tags_past_end.md3 (attachgen): Failed to write tag file: "
        "its tags run past the end of the file",
        "refused assets/props/negative_tag_offset.md3 (attachgen): Failed to write tag file: "
        "its tag offset is negative (-112)",
        "stale assets/props/ship.tag",
        "missing assets/props/crate.bounds",
        "unexpected assets/props/version14.bounds",
        "unexpected assets/props/negative_tag_offset.tag",
        // Not the empty file that attachgen leaves for this model.
        "unexpected assets/props/tags_past_end.tag",
        "stale assets/props/a.bounds",
        "blocked assets/props/b.tag: a folder is in the way",
        "stale assets/props/c.tag",
        "orphan assets/props/deleted.bounds",
        "orphan assets/props/deleted.tag",
        "leftover assets/props/.ghost.tag.4711.0a1b2c3d.tmp",
        "leftover assets/props/.preview.html.4711.0a1b2c3d.tmp",
    };
    std::sort(tree.problems.begin(), tree.problems.end());
}

}  // namespace md3test
