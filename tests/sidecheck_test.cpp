// sidecheck as a pipeline runs it: in folders where the real tools have just
// run, then with side files changed, removed or left beside refused models,
// and with arguments it must turn away.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/sidecheck_support.h"
#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"

namespace fs = std::filesystem;

namespace md3test {
namespace {

// Every kind of model the tests know, the tools' refusals included: right
// after both tools ran, every side file is current, and sidecheck names each
// model that a tool refused, in that tool's words, as a problem: the game
// gets no side file for it.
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

    Check check = runSidecheck(folder);
    EXPECT_EQ(check.run.exitCode, 1) << check.run.out << check.run.err;
    // Each refused line adds the reason in plain words to the tool's own
    // (their words are tested by name below).
    for (std::size_t i = 0; i < std::min(check.lines.size(), expected.size()); ++i) {
        std::string& line = check.lines[i];
        if (startsWith(expected[i], "refused ") && startsWith(line, expected[i] + ": ") &&
            line.size() > expected[i].size() + 2) {
            line = expected[i];
        }
    }
    EXPECT_EQ(check.lines, expected);
    const int checked = static_cast<int>(models.size()) + 1;
    const int refusals = static_cast<int>(std::count_if(
        expected.begin(), expected.end(), [](const std::string& line) { return startsWith(line, "refused "); }));
    const int current = static_cast<int>(std::count_if(
        expected.begin(), expected.end(), [](const std::string& line) { return startsWith(line, "ok "); }));
    EXPECT_EQ(check.summary, summary(checked, current, {0, 0, 0, refusals}));
    EXPECT_EQ(check.run.err, "");
}

// A tree of models in nested folders, side files made by the tools in each:
// checked clean with -r, every model named by its path, and left unchanged.
TEST(Sidecheck, TreeMadeByTheToolsChecksClean) {
    TempFolder root;
    const std::string ship = buildModel(sampleShip()).bytes;
    const std::string crate = buildModel(sampleCrate()).bytes;
    for (const char* folder : {"tree", "tree/b", "tree/a", "tree/a/deep", "tree/nothing"}) {
        fs::create_directories(root.file(folder));
    }
    const std::map<std::string, std::string> models = {
        {"tree/z.md3", crate}, {"tree/b/ship.md3", ship}, {"tree/a/crate.md3", crate}, {"tree/a/deep/ship.md3", ship}};
    for (const auto& [path, bytes] : models) root.write(path, bytes);
    for (const char* folder : {"tree", "tree/b", "tree/a", "tree/a/deep"}) runBothTools(root.file(folder));

    const Check check = runSidecheck(root, {"-r", "tree"});
    EXPECT_EQ(check.run.exitCode, 0) << check.run.out << check.run.err;
    // Folder by folder, a folder before those in it, each sorted by name.
    EXPECT_EQ(linesOf(check.run.out),
              (std::vector<std::string>{"ok tree/z.md3", "ok tree/a/crate.md3", "ok tree/a/deep/ship.md3",
                                        "ok tree/b/ship.md3", summary(4, 4, {}, 5)}));
    EXPECT_EQ(check.run.err, "");

    // Without -r only the folder given; two folders, each by its path.
    EXPECT_EQ(linesOf(runSidecheck(root, {"tree"}).run.out),
              (std::vector<std::string>{"ok tree/z.md3", summary(1, 1, {})}));
    EXPECT_EQ(linesOf(runSidecheck(root, {"tree/b", "tree/a/"}).run.out),
              (std::vector<std::string>{"ok tree/a/crate.md3", "ok tree/b/ship.md3", summary(2, 2, {}, 2)}));
}

TEST(Sidecheck, NamesEveryProblemInANestedFolderByItsPath) {
    PlantedTree tree;
    plantProblems(tree);
    const Check check = runSidecheck(tree.root, {"--recursive", "assets"});
    EXPECT_EQ(check.run.exitCode, 1);
    std::vector<std::string> problems;
    for (const std::string& line : check.lines) {
        if (!startsWith(line, "ok ")) problems.push_back(line);
    }
    EXPECT_EQ(problems, tree.problems);
    EXPECT_EQ(std::count(check.lines.begin(), check.lines.end(), "ok assets/top.md3"), 1);
    EXPECT_EQ(std::count(check.lines.begin(), check.lines.end(), "ok assets/props/untouched.md3"), 1);
    // 10 models, of which top and untouched have nothing wrong, in three
    // folders: assets, assets/props and the folder named b.tag.
    EXPECT_EQ(check.summary, summary(10, 2, {1, 3, 3, 4, 0, 1, 2, 2}, 3));
}

// --update makes exactly the missing and stale side files, as the tools
// would, and touches nothing else: nothing for a model a tool refuses; its
// exit status is that of the check after it.
TEST(Sidecheck, UpdateMakesExactlyTheMissingAndStaleSideFiles) {
    PlantedTree tree;
    plantProblems(tree);
    TempFolder& root = tree.root;
    const auto mtime = [&root](const std::string& path) { return fs::last_write_time(root.file(path)); };
    std::map<std::string, fs::file_time_type> before;
    fs::file_time_type latest = fs::file_time_type::min();
    for (const auto& [path, bytes] : tree.untouched) latest = std::max(latest, before[path] = mtime(path));
    // A file written from here on has a later time than every one of these:
    // the file system's clock, which moves in steps, has moved past them.
    TempFolder clock;
    const auto newFileTime = [&clock] {
        fs::remove(clock.file("tick"));
        clock.write("tick", "");
        return fs::last_write_time(clock.file("tick"));
    };
    while (newFileTime() <= latest) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    ToolRun update = runTool("sidecheck", root.path(), Streams::Separate, {"-r", "--update", "assets"});
    update.out = withSlashes(update.out);
    EXPECT_EQ(update.exitCode, 1);
    std::vector<std::string> wrote;
    std::vector<std::string> reported;
    for (const std::string& line : linesOf(update.out)) {
        (startsWith(line, "wrote ") ? wrote : reported).push_back(line);
    }
    std::sort(wrote.begin(), wrote.end());
    EXPECT_EQ(wrote, (std::vector<std::string>{"wrote assets/props/a.bounds", "wrote assets/props/c.tag",
                                               "wrote assets/props/crate.bounds", "wrote assets/props/ship.tag"}));
    for (const auto& [path, bytes] : tree.untouched) {
        EXPECT_EQ(root.read(path), bytes) << path;
        EXPECT_EQ(mtime(path), before[path]) << path;
    }
    // What it cannot mend stays, and so does every file it does not own.
    const Check after = runSidecheck(root, {"-r", "assets"});
    std::vector<std::string> left;
    for (const std::string& line : after.lines) {
        if (!startsWith(line, "ok ")) left.push_back(line);
    }
    std::vector<std::string> expected;
    for (const std::string& line : tree.problems) {
        if (!startsWith(line, "stale ") && !startsWith(line, "missing ")) expected.push_back(line);
    }
    EXPECT_EQ(left, expected);
    // Reading each model once, the update reports what a check after it
    // finds, in the same order.
    EXPECT_EQ(reported,
              linesOf(withSlashes(runTool("sidecheck", root.path(), Streams::Separate, {"-r", "assets"}).out)));
    EXPECT_EQ(root.read("assets/props/tags_past_end.tag"), root.read("assets/props/negative_tag_offset.tag"));
}

// Two models whose side files share a name where letter case counts: both
// tools write that one file for each, so neither is ever current.
TEST(Sidecheck, ModelsThatShareSideFilesConflict) {
    if (!isNativeTool("sidecheck")) GTEST_SKIP() << "Windows cannot hold both names in one folder";
    TempFolder root;
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    root.write("ship.MD3", buildModel(sampleCrate()).bytes);
    runBothTools(root.path());
    const Check check = runSidecheck(root);
    EXPECT_EQ(check.run.exitCode, 1);
    EXPECT_EQ(check.lines, (std::vector<std::string>{"conflict ship.MD3 ship.md3: ship.bounds",
                                                     "conflict ship.MD3 ship.md3: ship.tag"}));
    EXPECT_EQ(check.summary, summary(2, 0, {0, 0, 0, 0, 2}));
}

// Letter case of side files, as the system tells names apart: on Windows
// Ship.bounds and SHIP.TAG are ship.md3's side files, current, and no
// orphans. Where letter case counts they are files of other names and
// ship.md3's own are missing; Ship.bounds is an orphan, and SHIP.TAG is no
// side file's name at all there.
TEST(Sidecheck, LetterCaseOfSideFilesAsTheSystemTellsNames) {
    TempFolder root;
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    runBothTools(root.path());
    fs::rename(root.file("ship.bounds"), root.file("Ship.bounds"));
    fs::rename(root.file("ship.tag"), root.file("SHIP.TAG"));
    const Check check = runSidecheck(root);
    if (isNativeTool("sidecheck")) {
        EXPECT_EQ(check.run.exitCode, 1);
        EXPECT_EQ(check.lines,
                  (std::vector<std::string>{"missing ship.bounds", "missing ship.tag", "orphan Ship.bounds"}));
    } else {
        EXPECT_EQ(check.run.exitCode, 0) << check.run.out;
        EXPECT_EQ(check.lines, std::vector<std::string>{"ok ship.md3"});
    }
}

// What stands in a side file's way, named: a FIFO, a name too long to
// write. (A folder: above.)
TEST(Sidecheck, NamesWhatStandsInASideFilesWay) {
    if (!isNativeTool("sidecheck")) GTEST_SKIP() << "a FIFO and the limit of a name are POSIX's here";
    TempFolder root;
    const std::string longName = std::string(250, 'n') + ".md3";  // its bounds file's name has 256 characters
    root.write("pipe.md3", buildModel(sampleCrate()).bytes);
    root.write(longName, buildModel(sampleCrate()).bytes);
    runBothTools(root.path());
    fs::remove(root.file("pipe.tag"));
    ASSERT_EQ(mkfifo(root.file("pipe.tag").c_str(), 0644), 0);
    const Check check = runSidecheck(root);
    EXPECT_EQ(check.run.exitCode, 1);
    const std::string stem = longName.substr(0, longName.size() - 3);
    EXPECT_EQ(check.lines, (std::vector<std::string>{"blocked " + stem + "bounds: the path is too long",
                                                     "blocked pipe.tag: a FIFO or device is in the way"}));
}

// What stands at a side file's name, judged by one look at what opens there:
// a file of the bytes, one byte more or one less, a FIFO, a folder, and links
// to each. A link to no file is missing; anything else that is no file is in
// the way; a FIFO where the tool leaves an empty tag file is as it leaves it.
TEST(Sidecheck, EveryKindOfEntryAtASideFilesNameIsJudgedAsItIs) {
    if (!isNativeTool("sidecheck")) GTEST_SKIP() << "FIFOs and links are POSIX's here";
    TempFolder made;
    made.write("ship.md3", buildModel(sampleShip()).bytes);
    runBothTools(made.path());
    const std::string bounds = made.read("ship.bounds");
    const std::string tagsPastTheEnd = buildModel(sampleShip()).bytes.substr(0, 200);
    const auto fifo = [](const TempFolder& root, const std::string& name) {
        ASSERT_EQ(mkfifo(root.file(name).c_str(), 0644), 0);
    };
    struct Case {
        const char* title;
        std::function<void(const TempFolder&)> plant;  // puts something at ship.bounds
        const char* line;                              // sidecheck's line about it
    };
    const Case cases[] = {
        {"the bytes", [&](const TempFolder& r) { r.write("ship.bounds", bounds); }, "ok ship.md3"},
        {"a byte more", [&](const TempFolder& r) { r.write("ship.bounds", bounds + "x"); }, "stale ship.bounds"},
        {"a byte less", [&](const TempFolder& r) { r.write("ship.bounds", bounds.substr(1)); }, "stale ship.bounds"},
        {"a FIFO", [&](const TempFolder& r) { fifo(r, "ship.bounds"); },
         "blocked ship.bounds: a FIFO or device is in the way"},
        {"a folder", [](const TempFolder& r) { fs::create_directory(r.file("ship.bounds")); },
         "blocked ship.bounds: a folder is in the way"},
        {"a link to the bytes",
         [&](const TempFolder& r) {
             r.write("kept", bounds);
             fs::create_symlink("kept", r.file("ship.bounds"));
         },
         "ok ship.md3"},
        {"a link to a FIFO",
         [&](const TempFolder& r) {
             fifo(r, "pipe");
             fs::create_symlink("pipe", r.file("ship.bounds"));
         },
         "missing ship.bounds"},
        {"a link to a folder",
         [](const TempFolder& r) {
             fs::create_directory(r.file("inside"));
             fs::create_symlink("inside", r.file("ship.bounds"));
         },
         "missing ship.bounds"},
        {"a link to a device", [](const TempFolder& r) { fs::create_symlink("/dev/null", r.file("ship.bounds")); },
         "missing ship.bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder root;
        root.write("ship.md3", made.read("ship.md3"));
        root.write("ship.tag", made.read("ship.tag"));
        c.plant(root);
        const std::vector<std::string> lines = runSidecheck(root).lines;
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << lines.size();
    }
    // A model whose tags run past its end leaves an empty tag file: a FIFO
    // reads as one, as a device does.
    TempFolder root;
    root.write("cut.md3", tagsPastTheEnd);
    fifo(root, "cut.tag");
    const std::vector<std::string> lines = runSidecheck(root).lines;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("cut.tag") != std::string::npos; }),
              0)
        << lines.size();
}

// A run killed while it wrote a side file or a page of a long name leaves a
// temporary file whose name is shortened to fit a folder entry: it is still
// known for a leftover.
TEST(Sidecheck, LeftoverOfALongNameIsReported) {
    TempFolder root;
    const std::string stem(226, 'm');
    root.write(stem + ".md3", buildModel(sampleShip()).bytes);
    runBothTools(root.path());
    std::vector<std::string> expected = {"ok " + stem + ".md3"};
    for (const char* extension : {".bounds", ".tag", ".html"}) {
        const std::string leftover = platform::temporaryNameFor(stem + extension, 4711, 0x0a1b2c3d);
        root.write(leftover, "a run that died");
        expected.push_back("leftover " + leftover);
    }
    std::sort(expected.begin(), expected.end());
    const Check check = runSidecheck(root);
    EXPECT_EQ(check.run.exitCode, 1);
    EXPECT_EQ(check.lines, expected);
    EXPECT_EQ(check.summary, summary(1, 1, {0, 0, 0, 0, 0, 0, 0, 3}));
}

TEST(Sidecheck, ExitStatusForFoldersAndArguments) {
    TempFolder root;
    fs::create_directories(root.file("empty/below"));
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    root.write("notes.txt", "not a model");
    root.write("list.txt", "empty\n");
    struct Case {
        const char* what;
        std::string in;  // where it runs, under root
        std::vector<std::string> arguments;
        int exitCode;
        std::string firstLine;  // of standard output; none for 2
    };
    const Case cases[] = {
        {"an empty current folder", "empty", {}, 2, ""},
        {"an empty tree", "", {"-r", "empty"}, 2, ""},
        {"--help",
         "",
         {"--help"},
         0,
         "Usage: sidecheck [-r] [--update [--prune]] [-j N] [-q] [--json] [--shard K/N] [--files-from LIST [-0]] "
         "[PATH...]"},
        {"-j 0", "", {"-j", "0"}, 2, ""},
        {"-j with no number", "", {"-j", "x"}, 2, ""},
        {"a folder that does not exist", "", {"nowhere"}, 2, ""},
        {"a file that is no model", "", {"notes.txt"}, 2, ""},
        {"a model file", "", {"ship.md3"}, 1, "missing ship.bounds"},
        {"an unknown option", "", {"--frobnicate"}, 2, ""},
        {"an empty list", "", {"--files-from", "-"}, 0, summary(0, 0, {})},
        {"an empty list of an empty folder", "empty", {"--files-from", "-"}, 0, summary(0, 0, {})},
        {"a list that names an empty folder", "", {"--files-from", "list.txt"}, 0, summary(0, 0, {})},
        {"a list that cannot be read", "", {"--files-from", "nowhere.txt"}, 2, ""},
        {"-0 without a list", "", {"-0"}, 2, ""},
        {"two folders, one empty", "", {"empty", "."}, 1, "missing ./ship.bounds"},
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
    // A folder whose models all lie in folders below it: -r finds them.
    fs::create_directories(root.file("games/players"));
    root.write("games/players/upper.md3", buildModel(sampleShip()).bytes);
    EXPECT_EQ(withoutCarriageReturns(runSidecheck(root, {"games"}).run.err),
              "sidecheck: no model (*.md3) found in games: use -r to look into the folders below\n");
    fs::remove_all(root.file("games"));
    // What is not there is named as what it was given for.
    for (const auto& [given, words] : {std::pair<std::string, std::string>{"nowhere", "no such folder"},
                                       std::pair<std::string, std::string>{"nothere.md3", "no such model"}}) {
        EXPECT_EQ(withoutCarriageReturns(runSidecheck(root, {given}).run.err),
                  "sidecheck: cannot read " + given + ": " + words + "\n");
    }
}

// A folder that can be entered but not listed: the error ends the report,
// with no summary that could pass for a clean check. Root lists any
// folder: as root, sidecheck runs as another user.
TEST(Sidecheck, FolderThatCannotBeListedGivesTheErrorAlone) {
    if (!isNativeTool("sidecheck")) GTEST_SKIP() << "folder permissions are POSIX's here";
    TempFolder root;
    fs::create_directories(root.file("tree/locked"));
    root.write("tree/ship.md3", buildModel(sampleShip()).bytes);
    root.write("tree/locked/crate.md3", buildModel(sampleCrate()).bytes);
    const bool asRoot = geteuid() == 0;
    for (const char* folder : {"", "tree"}) ASSERT_EQ(chmod(root.file(folder).c_str(), 0755), 0);
    ASSERT_EQ(chmod(root.file("tree/locked").c_str(), asRoot ? 0711 : 0300), 0);
    // That user starts a copy of the program: the build may lie where it
    // cannot go.
    const ToolCopy sidecheck("sidecheck");
    if (asRoot) {
        const std::string unreachable = sidecheck.unreachableBy(65534, 65534, root.path());
        if (!unreachable.empty()) GTEST_SKIP() << "user 65534 cannot reach " << unreachable;
    }
    const ToolRun run =
        runCommand("sidecheck", sidecheck.command(), root.path(), Streams::Separate, {"-r", "tree"}, [asRoot] {
            if (asRoot && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(123);
        });
    chmod(root.file("tree/locked").c_str(), 0755);
    EXPECT_EQ(run.exitCode, 2);
    // The report is streamed: the folder listed before it is reported, and
    // no summary follows.
    EXPECT_EQ(run.out, "missing tree/ship.bounds\nmissing tree/ship.tag\n");
    EXPECT_EQ(run.err, "sidecheck: cannot read tree/locked: the folder cannot be read\n");
}

// No name can forge a line: a name that holds a line end, a tab, an escape,
// a quote, a backslash, bytes that are not UTF-8 or a direction override is
// printed quoted, with escapes (the form's own table: quoted_name_test), so
// that every line of the report stands for one thing found.
TEST(Sidecheck, NamesThatCouldForgeALineArePrintedQuoted) {
    const bool native = isNativeTool("sidecheck");
    // Within quotes, the Windows program's folder separator is "\\".
    const std::string separator = native ? "/" : "\\\\";
    struct Case {
        const char* what;
        std::string folder;
        std::string shown;  // the folder within quotes
        bool windows;       // a name Windows allows
    };
    const Case cases[] = {
        {"line ends", "x\nok t\\ship.md3\nz", "x\\nok t\\\\ship.md3\\nz", false},
        {"a tab and an escape", "a\tb\x1b[2J", "a\\tb\\033[2J", false},
        {"a quote", "say \"", "say \\\"", false},
        {"bytes that are not UTF-8", "bad\xFF", "bad\\377", false},
        // A surrogate's form is no character in a name of bytes.
        {"a surrogate's form", "sur\xED\xA0\x80", "sur\\355\\240\\200", false},
        {"a right-to-left override", "a\xE2\x80\xAEz", "a\\u202Ez", true},
    };
    for (const Case& c : cases) {
        if (!c.windows && !native) continue;
        SCOPED_TRACE(c.what);
        TempFolder root;
        fs::create_directory(root.file(c.folder));
        root.write(c.folder + "/ship.md3", buildModel(sampleShip()).bytes);
        const auto quoted = [&](const std::string& name) { return "\"" + c.shown + separator + name + "\""; };
        const ToolRun check = runTool("sidecheck", root.path(), Streams::Separate, {c.folder});
        EXPECT_EQ(withoutCarriageReturns(check.out), "missing " + quoted("ship.bounds") + "\nmissing " +
                                                         quoted("ship.tag") + "\n" + summary(1, 0, {2}) + "\n");
        const ToolRun update = runTool("sidecheck", root.path(), Streams::Separate, {"--update", c.folder});
        EXPECT_EQ(withoutCarriageReturns(update.out), "wrote " + quoted("ship.bounds") + "\nwrote " +
                                                          quoted("ship.tag") + "\nok " + quoted("ship.md3") + "\n" +
                                                          summary(1, 1, {}) + "\n");
        const ToolRun missing = runTool("sidecheck", root.path(), Streams::Separate, {c.folder + "/none"});
        EXPECT_EQ(withoutCarriageReturns(missing.err).find("\n"), missing.err.find("\n")) << missing.err;
    }
}

// Every other line of sidecheck and sideview that names a path given, a
// list or a folder quotes it in the same form as the report's lines.
TEST(Sidecheck, EveryFailureLineQuotesTheNameItGives) {
    if (!isNativeTool("sidecheck") || !isNativeTool("sideview")) GTEST_SKIP() << "names a Windows path cannot hold";
    const std::string name = "bad\nname\x1b";
    const std::string shown = "\"bad\\nname\\033";
    struct Case {
        const char* tool;
        std::vector<std::string> arguments;
        std::string line;  // the first line on standard error
    };
    const Case cases[] = {
        {"sidecheck", {name + "/none"}, "sidecheck: cannot read " + shown + "/none\": no such folder"},
        {"sideview", {name + "/none"}, "sideview: cannot read " + shown + "/none\": no such folder"},
        {"sidecheck",
         {"--files-from", name + ".txt"},
         "sidecheck: cannot read the list " + shown + ".txt\": No such file or directory"},
        {"sideview",
         {"--files-from", name + ".txt"},
         "sideview: cannot read the list " + shown + ".txt\": No such file or directory"},
        {"sidecheck", {"-j", name}, "sidecheck: -j needs a number from 1 to 9999, not " + shown + "\""},
        // The file `name` stands where a folder must be made.
        {"sidecheck",
         {"--update", "--bounds-file", name + "/sub/ship.bounds", "ship.md3"},
         "sidecheck: cannot make the folder " + shown + "/sub\": Not a directory"},
    };
    TempFolder root;
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    root.write(name, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ToolRun run = runTool(c.tool, root.path(), Streams::Separate, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.line);
    }
}

// A model that a tool refuses gets one line for that tool: its own words and
// the reason in plain words. Nothing else is said about that tool's side file
// when it is what the tool leaves (attachgen's empty tag file, or none),
// --update writes nothing for it, and sideview says the same.
TEST(Sidecheck, RefusedModelGetsOneLineWithItsReasonAndNothingMore) {
    TempFolder root;
    const std::string ship = buildModel(sampleShip()).bytes;
    root.write("empty.md3", "");
    fs::create_directory(root.file("folder.md3"));
    std::string text;
    while (text.size() < 300) text += "This is a text file, not a model. ";
    root.write("zz_broken.md3", text);
    root.write("short.md3", "A note, not a model.");
    std::string version14 = ship;
    putInt32(version14, offsets::kVersion, 14);
    root.write("version14.md3", version14);
    root.write("truncated.md3", ship.substr(0, ship.size() - 8));
    runBothTools(root.path());
    ASSERT_TRUE(root.exists("zz_broken.tag"));
    ASSERT_EQ(root.read("zz_broken.tag"), "");

    const std::vector<std::string> expected = {
        "refused empty.md3 (attachgen): Failed to load md3: the file is empty",
        "refused empty.md3 (extentgen): Failed to load md3: the file is empty",
        "refused folder.md3 (attachgen): Failed to load md3: it is a folder",
        "refused folder.md3 (extentgen): Unable to find the file:folder.md3!: it is a folder",
        // A file that is no model at all is said to be so by both, whatever
        // its bytes would mean as a header.
        "refused short.md3 (attachgen): Failed to load md3: not an MD3 model (no IDP3 at its start)",
        "refused short.md3 (extentgen): Failed to load md3: not an MD3 model (no IDP3 at its start)",
        "refused truncated.md3 (extentgen): Truncated or corrupt file:truncated.md3!: "
        "a surface's vertices run past the end of the file",
        "refused version14.md3 (extentgen): Invalid file format (Version not 15):version14.md3!: version 14, not 15",
        "refused zz_broken.md3 (attachgen): Failed to write tag file: not an MD3 model (no IDP3 at its start)",
        "refused zz_broken.md3 (extentgen): Invalid file format (Version not 15):zz_broken.md3!: "
        "not an MD3 model (no IDP3 at its start)",
    };
    const Check check = runSidecheck(root);
    EXPECT_EQ(check.lines, expected);
    EXPECT_EQ(check.summary, summary(6, 0, {0, 0, 0, 10}));

    // --update has nothing to make: the folder stays as it is.
    const Check update = runSidecheck(root, {"--update"});
    EXPECT_EQ(update.lines, expected);

    const ToolRun page = runTool("sideview", root.path());
    EXPECT_EQ(page.exitCode, 0) << page.err;
    const std::string html = root.read("preview.html");
    // In the colour of refused, never of current.
    EXPECT_NE(html.find("<li class=\"s-refused\"><span class=\"n\">zz_<wbr>broken.<wbr>tag</span>: none: refused: not "
                        "an MD3 model (no IDP3 at its start)"),
              std::string::npos);
    EXPECT_NE(html.find("refuses this model: <span class=\"n\">Failed to load md3</span>: the file is empty"),
              std::string::npos);
    EXPECT_EQ(html.find("zz_broken.tag</span>: current"), std::string::npos);
}

// A link at a side file's name that leads to no file (dangling, or a loop)
// is no side file: it is missing, and --update replaces the link with the
// file, as the tools do; what it pointed at is never touched.
TEST(Sidecheck, UpdateReplacesALinkAtASideFilesNameAsTheToolsDo) {
    // Under wine a Linux link that leads nowhere is an entry that no Windows
    // call can look at or find, to the tools and sidecheck alike; on Windows
    // itself a link is a reparse point, which both replace.
    if (!isNativeTool("sidecheck")) GTEST_SKIP() << "wine cannot show a Windows program a link that leads nowhere";
    TempFolder root;
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    runBothTools(root.path());
    const std::string bounds = root.read("ship.bounds");
    const std::string tag = root.read("ship.tag");
    fs::remove(root.file("ship.bounds"));
    fs::remove(root.file("ship.tag"));
    fs::create_symlink("nowhere", root.file("ship.bounds"));
    fs::create_symlink("ship.tag", root.file("ship.tag"));

    const ToolRun check = runTool("sidecheck", root.path());
    EXPECT_EQ(withoutCarriageReturns(check.out).rfind("missing ship.bounds\nmissing ship.tag\n", 0), 0u) << check.out;
    const ToolRun update = runTool("sidecheck", root.path(), Streams::Separate, {"--update"});
    EXPECT_EQ(withoutCarriageReturns(update.out).rfind("wrote ship.bounds\nwrote ship.tag\nok ship.md3\n", 0), 0u)
        << update.out << update.err;
    EXPECT_FALSE(fs::is_symlink(root.file("ship.bounds")));
    EXPECT_FALSE(fs::is_symlink(root.file("ship.tag")));
    EXPECT_EQ(root.read("ship.bounds"), bounds);
    EXPECT_EQ(root.read("ship.tag"), tag);
    EXPECT_FALSE(root.exists("nowhere"));
}

// One folder named twice, in two spellings or as a path and a folder below
// another, is checked once.
TEST(Sidecheck, FolderNamedTwiceIsCheckedOnce) {
    TempFolder root;
    root.write("a.md3", buildModel(sampleShip()).bytes);
    fs::create_directory(root.file("sub"));
    root.write("sub/b.md3", buildModel(sampleCrate()).bytes);
    runBothTools(root.path());
    runBothTools(root.file("sub"));
    struct Case {
        std::vector<std::string> arguments;
        int models;
        int folders;
    };
    const Case cases[] = {
        {{"-r", ".", "sub"}, 2, 2},
        {{"sub", "sub/"}, 1, 1},
        {{"sub", "./sub", "sub/."}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const Check check = runSidecheck(root, c.arguments);
        EXPECT_EQ(check.run.exitCode, 0) << check.run.out << check.run.err;
        EXPECT_EQ(check.lines.size(), static_cast<std::size_t>(c.models));
        EXPECT_EQ(check.summary, summary(c.models, c.models, {}, c.folders));
    }
    const ToolRun view = runTool("sideview", root.path(), Streams::Separate, {"-r", ".", "sub"});
    EXPECT_EQ(withoutCarriageReturns(view.out), "wrote preview.html: 2 models\n") << view.err;
}

// A write that fails says why: a read-only side file, or the system's own
// reason; a path longer than the system allows is named so.
TEST(Sidecheck, SaysTrulyWhyItCannotWriteOrRead) {
    TempFolder root;
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    root.write("ship.bounds", "stale");
    ASSERT_EQ(chmod(root.file("ship.bounds").c_str(), 0444), 0);
    const ToolRun update = runTool("sidecheck", root.path(), Streams::Separate, {"--update"});
    EXPECT_NE(withSlashes(update.err).find("sidecheck: cannot write ship.bounds: read-only\n"), std::string::npos)
        << update.err;
    EXPECT_EQ(root.read("ship.bounds"), "stale");

    if (!isNativeTool("sidecheck")) return;
    const std::string tooLong(5000, 'd');
    const Check check = runSidecheck(root, {tooLong});
    EXPECT_EQ(check.run.exitCode, 2);
    EXPECT_EQ(check.run.err, "sidecheck: cannot read " + tooLong + ": the path is too long\n");
}

}  // namespace
}  // namespace md3test

namespace md3test {
namespace {

// Models given as files, on the command line or in a list (lines, with CR LF
// or NUL separated, from a file or standard input), mixed with folders: each
// model's own lines, nothing about the rest of its folder, a model named
// twice or in a folder given checked once, and -q leaves out the ok lines.
TEST(Sidecheck, ModelFilesAndListsAreCheckedAsGiven) {
    PlantedTree tree;
    plantProblems(tree);
    TempFolder& root = tree.root;
    root.write("lines.txt", "assets/props/ship.md3\r\nassets/props/crate.md3\n\nassets/top.md3\n");
    root.write("list0.txt", std::string("assets/props/ship.md3\0assets/props/crate.md3\0assets/top.md3\0", 61));
    root.write("mixed.txt", "assets\nassets/top.md3\n");
    // Other spellings of assets/props/ship.md3, that sort after it: through
    // a folder and back out of it, as every system allows; and, natively,
    // through a link to its folder.
    fs::create_directory(root.file("zz"));
    std::vector<std::string> files = {"assets/props/ship.md3", "assets/props/crate.md3", "assets/top.md3",
                                      "zz/../assets/props/ship.md3"};
    if (isNativeTool("sidecheck")) {
        fs::create_directory_symlink("assets/props", root.file("zlink"));
        files.push_back("zlink/ship.md3");
    }
    const std::vector<std::string> models = {"missing assets/props/crate.bounds", "ok assets/top.md3",
                                             "stale assets/props/ship.tag"};
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> lines;  // sorted
        std::string summary;
        std::string input = "";  // the file that is standard input
    };
    const Case cases[] = {
        {"files", files, models, summary(3, 1, {1, 1}, 2)},
        // A folder spelled two ways, the longer spelling first: the models
        // as given, the folder counted once.
        {"a folder in two spellings",
         {"assets/props/../props/ship.md3", "assets/props/crate.md3", "assets/top.md3"},
         {"missing assets/props/crate.bounds", "ok assets/top.md3", "stale assets/props/../props/ship.tag"},
         summary(3, 1, {1, 1}, 2)},
        {"a list of lines", {"--files-from", "lines.txt"}, models, summary(3, 1, {1, 1}, 2)},
        {"a NUL-separated list", {"--files-from", "list0.txt", "-0"}, models, summary(3, 1, {1, 1}, 2)},
        {"a list on standard input", {"--files-from", "-"}, models, summary(3, 1, {1, 1}, 2), "lines.txt"},
        {"quiet", {"-q", "--files-from", "lines.txt"}, {models[0], models[2]}, summary(3, 1, {1, 1}, 2)},
        {"a folder and a model in it", {"--files-from", "mixed.txt"}, {"ok assets/top.md3"}, summary(1, 1, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Check check = runSidecheck(root, c.arguments, "", c.input);
        EXPECT_EQ(check.run.exitCode, c.lines.size() == 1 ? 0 : 1) << check.run.err;
        EXPECT_EQ(check.lines, c.lines);
        EXPECT_EQ(check.summary, c.summary);
    }

    // --update on one model makes its side files alone.
    const ToolRun update = runTool("sidecheck", root.path(), Streams::Separate, {"--update", "assets/props/crate.md3"});
    EXPECT_EQ(withSlashes(withoutCarriageReturns(update.out)),
              "wrote assets/props/crate.bounds\nok assets/props/crate.md3\n" + summary(1, 1, {}) + "\n");
    EXPECT_EQ(update.exitCode, 0);
    EXPECT_EQ(runSidecheck(root, {"assets/props/ship.md3"}).lines,
              std::vector<std::string>{"stale assets/props/ship.tag"});
}

// --json: one object a line with the parts of the line, and a summary;
// a path that is valid UTF-8 is text (escaped as JSON), any other is its
// bytes in base64; -q leaves out the ok objects.
TEST(Sidecheck, JsonLinesNameEveryPathRecoverably) {
    const bool native = isNativeTool("sidecheck");
    struct Case {
        const char* what;
        std::string folder;
        std::string model;     // the JSON value of folder/ship.md3
        std::string sideFile;  // of folder/ship.tag
        bool windows;          // a name Windows allows
    };
    const Case cases[] = {
        {"a plain name", "plain", R"({"text":"plain/ship.md3"})", R"({"text":"plain/ship.tag"})", true},
        {"a quote and a line end", "say \"\n", R"({"text":"say \"\u000a/ship.md3"})",
         R"({"text":"say \"\u000a/ship.tag"})", false},
        {"UTF-8", "caf\xC3\xA9", "{\"text\":\"caf\xC3\xA9/ship.md3\"}", "{\"text\":\"caf\xC3\xA9/ship.tag\"}", true},
        // "bad\xFF/ship.md3" and "bad\xFF/ship.tag" in base64.
        {"bytes that are not UTF-8", "bad\xFF", R"({"bytes":"YmFk/y9zaGlwLm1kMw=="})",
         R"({"bytes":"YmFk/y9zaGlwLnRhZw=="})", false},
        {"a surrogate's form", "sur\xED\xA0\x80", R"({"bytes":"c3Vy7aCAL3NoaXAubWQz"})",
         R"({"bytes":"c3Vy7aCAL3NoaXAudGFn"})", false},
    };
    for (const Case& c : cases) {
        if (!c.windows && !native) continue;
        SCOPED_TRACE(c.what);
        TempFolder root;
        fs::create_directory(root.file(c.folder));
        root.write(c.folder + "/ship.md3", buildModel(sampleShip()).bytes);
        root.write(c.folder + "/ghost.bounds", "");
        ASSERT_EQ(runTool("sidecheck", root.path(), Streams::Separate, {"--update", c.folder}).exitCode, 1);
        root.write(c.folder + "/ship.tag", "");
        const ToolRun check = runTool("sidecheck", root.path(), Streams::Separate, {"--json", c.folder});
        EXPECT_EQ(check.exitCode, 1);
        const std::string summaryObject =
            R"({"type":"summary","schema":1,"exit_status":1,"folders":1,"models":1,"current":0,"with_problems":1,)"
            R"("problems":{"missing":0,"stale":1,"unexpected":0,"refused":0,"conflict":0,"blocked":0,"orphan":1,)"
            R"("leftover":0},"wrote":0,"removed":0})";
        // A Windows program joins paths with a backslash, which JSON writes
        // as two.
        std::string out = withoutCarriageReturns(check.out);
        for (std::size_t at; !native && (at = out.find("\\\\")) != std::string::npos;) out.replace(at, 2, "/");
        const std::vector<std::string> lines = linesOf(out);
        ASSERT_EQ(lines.size(), 3u) << check.out;
        EXPECT_EQ(lines[0].rfind(R"({"type":"orphan","side_file":{")", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], R"({"type":"stale","model":)" + c.model + R"(,"side_file":)" + c.sideFile +
                                R"(,"tool":"attachgen"})");
        EXPECT_EQ(lines[2], summaryObject);
        // The model itself: its ok line, which -q leaves out.
        root.write(c.folder + "/ship.tag", root.read(c.folder + "/ship.tag"));
        runTool("sidecheck", root.path(), Streams::Separate, {"--update", c.folder});
        const ToolRun ok = runTool("sidecheck", root.path(), Streams::Separate, {"--json", c.folder + "/ship.md3"});
        EXPECT_EQ(linesOf(withoutCarriageReturns(ok.out)).front(), R"({"type":"ok","model":)" + c.model + "}");
        const ToolRun quiet =
            runTool("sidecheck", root.path(), Streams::Separate, {"--json", "-q", c.folder + "/ship.md3"});
        EXPECT_EQ(linesOf(withoutCarriageReturns(quiet.out)).size(), 1u) << quiet.out;
    }
}

// A refused model's object carries the tool, its words and the reason apart.
TEST(Sidecheck, JsonRefusedHasToolWordsAndReason) {
    TempFolder root;
    root.write("empty.md3", "");
    const ToolRun check = runTool("sidecheck", root.path(), Streams::Separate, {"--json"});
    EXPECT_EQ(linesOf(withoutCarriageReturns(check.out)).front(),
              R"({"type":"refused","model":{"text":"empty.md3"},"tool":"extentgen","words":"Failed to load md3",)"
              R"("reason":"the file is empty"})");
}

}  // namespace
}  // namespace md3test

namespace md3test {
namespace {

// -j: the models of a folder are read on several threads, and the report is
// the same bytes as with one, for a check and for --update alike.
TEST(Sidecheck, ReportIsTheSameWithAnyNumberOfJobs) {
    std::string outputs[2];
    const char* const jobs[2] = {"1", "4"};
    for (int run = 0; run < 2; ++run) {
        PlantedTree tree;
        plantProblems(tree);
        const std::string crate = buildModel(sampleCrate()).bytes;
        fs::create_directory(tree.root.file("assets/many"));
        for (int i = 0; i < 40; ++i) tree.root.write("assets/many/m" + std::to_string(i) + ".md3", crate);
        tree.root.write("assets/many/m7.md3", "");
        const ToolRun check =
            runTool("sidecheck", tree.root.path(), Streams::Separate, {"-j", jobs[run], "-r", "assets"});
        const ToolRun update =
            runTool("sidecheck", tree.root.path(), Streams::Separate, {"-j", jobs[run], "-r", "--update", "assets"});
        const ToolRun json =
            runTool("sidecheck", tree.root.path(), Streams::Separate, {"--jobs", jobs[run], "-r", "--json", "assets"});
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_EQ(update.exitCode, 1);
        outputs[run] = check.out + update.out + json.out;
    }
    EXPECT_NE(withSlashes(outputs[0]).find("missing assets/many/m39.tag"), std::string::npos);
    EXPECT_EQ(outputs[0], outputs[1]);
}

}  // namespace
}  // namespace md3test

namespace md3test {
namespace {

// A build's step for one model (md3tools_add_side_files): the side files go
// where it says, in folders it makes, with nothing printed when all is well;
// what is current keeps its time unless it is older than the model, and then
// takes the model's (--stamp), so that a build that compares times finds the
// step done without making what depends on the side files again.
TEST(Sidecheck, AStepMakesOneModelsSideFilesWhereItIsTold) {
    TempFolder root;
    fs::create_directories(root.file("src"));
    fs::create_directories(root.file("beside"));
    root.write("src/ship.md3", buildModel(sampleShip()).bytes);
    root.write("beside/ship.md3", buildModel(sampleShip()).bytes);
    runBothTools(root.file("beside"));
    const std::vector<std::string> step = {
        "-q",         "--update",       "--stamp", "--bounds-file", "out/a/ship.bounds",
        "--tag-file", "out/b/ship.tag", "--",      "src/ship.md3"};
    const auto run = [&] { return runTool("sidecheck", root.path(), Streams::Separate, step); };
    const ToolRun made = run();
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out + made.err, "");
    EXPECT_EQ(root.read("out/a/ship.bounds"), root.read("beside/ship.bounds"));
    EXPECT_EQ(root.read("out/b/ship.tag"), root.read("beside/ship.tag"));
    EXPECT_FALSE(root.exists("src/ship.bounds"));

    const fs::path model = root.file("src/ship.md3"), bounds = root.file("out/a/ship.bounds");
    const auto madeAt = fs::last_write_time(bounds);
    // Run again with nothing to do: the times stay.
    EXPECT_EQ(run().exitCode, 0);
    EXPECT_EQ(fs::last_write_time(bounds), madeAt);
    // The model touched, its bytes the same: the side files take its time,
    // and no later one. (A whole second: Windows keeps times in steps of
    // 100 ns.)
    const fs::file_time_type touched(std::chrono::floor<std::chrono::seconds>(madeAt.time_since_epoch()) +
                                     std::chrono::hours(1));
    fs::last_write_time(model, touched);
    const ToolRun stamped = run();
    EXPECT_EQ(stamped.out + stamped.err, "");
    EXPECT_EQ(fs::last_write_time(bounds), touched);
    EXPECT_EQ(fs::last_write_time(root.file("out/b/ship.tag")), touched);
    // Without --stamp nothing current is touched.
    fs::last_write_time(model, touched + std::chrono::hours(1));
    std::vector<std::string> plain = step;
    plain.erase(std::find(plain.begin(), plain.end(), "--stamp"));
    EXPECT_EQ(runTool("sidecheck", root.path(), Streams::Separate, plain).exitCode, 0);
    EXPECT_EQ(fs::last_write_time(bounds), touched);

    // A model a tool refuses fails its step, with its line.
    root.write("src/ship.md3", "not a model");
    const ToolRun refused = run();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.out.find("refused src/ship.md3 (extentgen)"), std::string::npos) << refused.out;

    // Where the side files may not go, and what the step must name.
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case wrong[] = {
        {{"--bounds-file", "out/x.md3", "src/ship.md3"},
         "sidecheck: will not write a side file as out/x.md3: the tools would take it for a model"},
        {{"--bounds-file", "out/x", "--tag-file", "out/x", "src/ship.md3"},
         "sidecheck: --bounds-file and --tag-file name one file"},
        {{"--tag-file", "out/x.tag", "src"}, "sidecheck: --bounds-file and --tag-file go with one MODEL (*.md3)"},
        {{"--tag-file", "out/x.tag", "-r", "src/ship.md3"}, "sidecheck: --bounds-file and --tag-file go with one"},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.error);
        const ToolRun run = runTool("sidecheck", root.path(), Streams::Separate, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(withoutCarriageReturns(run.err).substr(0, c.error.size()), c.error);
    }
}

// Every spelling of the same options gives the same run, byte for byte.
TEST(Sidecheck, EverySpellingOfTheOptionsGivesTheSameRun) {
    PlantedTree tree;
    plantProblems(tree);
    const std::vector<std::vector<std::string>> spellings = {
        {"-r", "-q", "-j", "2", "--json", "."},
        {"-rq", "-j2", "--json", "."},
        {"--recursive", "--quiet", "--jobs=2", "--json", "--", "."},
        {"-qrj", "2", ".", "--json"}};
    const ToolRun first = runTool("sidecheck", tree.root.path(), Streams::Separate, spellings.front());
    EXPECT_EQ(first.exitCode, 1);
    for (const std::vector<std::string>& words : spellings) {
        SCOPED_TRACE(::testing::PrintToString(words));
        const ToolRun run = runTool("sidecheck", tree.root.path(), Streams::Separate, words);
        EXPECT_EQ(run.exitCode, first.exitCode);
        EXPECT_EQ(run.out, first.out);
        EXPECT_EQ(run.err, first.err);
    }
}

}  // namespace
}  // namespace md3test
