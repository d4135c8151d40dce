// sidecheck given hostile input: lists with NUL bytes and endless lines,
// lists that are no plain file, hard links, shards of a tree, the JSON report
// of a run that cannot go on, and too little memory or too few threads. No
// input may destroy a file, abort the run or make an answer untrue.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sidecheck_support.h"
#include "tests/tool_runner.h"
#include "tests/wait_limit.h"
#include "testsupport/md3_builder.h"
#include "testsupport/model_catalogue.h"

namespace fs = std::filesystem;

namespace md3test {
namespace {

// Runs sidecheck in `root` through `sh -c SCRIPT`, where "$@" is the
// program's command with `arguments`.
ToolRun runInShell(const TempFolder& root, const std::string& script, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"sh", "-c", script, "sh"};
    const std::vector<std::string> sidecheck = toolCommand("sidecheck");
    command.insert(command.end(), sidecheck.begin(), sidecheck.end());
    ToolRun run = runCommand("sidecheck", command, root.path(), Streams::Separate, arguments);
    run.out = withSlashes(withoutCarriageReturns(run.out));
    run.err = withSlashes(withoutCarriageReturns(run.err));
    return run;
}

// A list entry that is no path ends the run before anything is checked or
// written: a NUL byte in a list of lines (the system would stop the name at
// it, so "ship.md3<NUL>x" would reach ship.md3 while its side files were
// named from the whole), and an entry longer than any path, however long
// the list runs on.
TEST(SidecheckLists, EntryThatIsNoPathEndsTheRunAndWritesNothing) {
    TempFolder root;
    root.write("ship.md3", buildModel(sampleShip()).bytes);
    root.write("nulbyte.txt", std::string("crate.md3\nship.md3\0other.md3\n", 29));
    root.write("long.txt", "ship.md3\n" + std::string(100000, 'a') + ".md3\n");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string error;  // the line on standard error
        bool native;        // only for the program built with the tests (a device, or a name Windows refuses)
    };
    const Case cases[] = {
        {"a NUL byte in a line",
         {"--update", "--files-from", "nulbyte.txt"},
         "sidecheck: line 2 of the list nulbyte.txt holds a NUL byte (a list of NUL-separated paths takes -0)",
         false},
        {"a line longer than any path", {"--update", "--files-from", "long.txt"}, "is longer than any path", false},
        {"an endless line", {"--update", "--files-from", "/dev/zero"}, "line 1 of the list /dev/zero is longer", true},
    };
    for (const Case& c : cases) {
        if (c.native && !isNativeTool("sidecheck")) continue;
        SCOPED_TRACE(c.what);
        const Check check = runSidecheck(root, c.arguments);
        EXPECT_EQ(check.run.exitCode, 2);
        EXPECT_EQ(check.run.out, "");
        EXPECT_NE(withoutCarriageReturns(check.run.err).find(c.error), std::string::npos) << check.run.err;
    }
    // With -0 the NUL ends an entry, and every entry is a name.
    root.write("list0.txt", std::string("ship.md3\0ship.md3\0", 18));
    const Check listed = runSidecheck(root, {"-0", "--files-from", "list0.txt"});
    EXPECT_EQ(listed.lines, (std::vector<std::string>{"missing ship.bounds", "missing ship.tag"}));
}

// Whatever can be read is a list, read to its end as it comes, never by the
// size the system tells: a pipe on standard input or named by a path (as a
// shell's <(...) names one), a FIFO, and a file of /proc, whose size is 0.
TEST(SidecheckLists, EveryKindOfReadableFileIsAList) {
    if (!isNativeTool("sidecheck")) GTEST_SKIP() << "pipes, FIFOs and /proc are POSIX's";
    TempFolder root;
    // /proc/self/comm holds the program's name: "sidecheck", a folder here.
    for (const char* folder : {"assets", "sidecheck"}) {
        fs::create_directory(root.file(folder));
        root.write(std::string(folder) + "/ship.md3", buildModel(sampleShip()).bytes);
    }
    ASSERT_EQ(mkfifo(root.file("list.fifo").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> arguments;
        std::string folder;  // the folder the list names
    };
    const Case cases[] = {
        {"standard input", "printf 'assets\\n' | exec \"$@\"", {"--files-from", "-"}, "assets"},
        {"a pipe named by a path", "printf 'assets\\n' | exec \"$@\"", {"--files-from", "/dev/stdin"}, "assets"},
        // The writer waits for sidecheck to open the FIFO (and gives up
        // should it never come, so that no process is left behind: no sooner
        // than sidecheck's own run is ended as hung).
        {"a FIFO",
         "timeout " + std::to_string(waitLimitSeconds() + 10) +
             " sh -c \"printf 'assets\\\\n' > list.fifo\" & exec \"$@\"",
         {"--files-from", "list.fifo"},
         "assets"},
        {"a file of /proc", "exec \"$@\"", {"--files-from", "/proc/self/comm"}, "sidecheck"},
    };
    for (const Case& c : cases) {
        if (c.folder == "sidecheck" && runsUnderEmulator("sidecheck")) continue;  // the emulator's own name
        SCOPED_TRACE(c.what);
        const ToolRun run = runInShell(root, c.script, c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.out, "missing " + c.folder + "/ship.bounds\nmissing " + c.folder + "/ship.tag\n" +
                               summary(1, 0, {2}) + "\n");
    }
}

// A model is a path, not a file: the same path in two spellings is one
// model, but two names of one file (hard links, in one folder or two) are
// two models, each with side files of its own, which --update makes.
TEST(Sidecheck, HardLinksAreModelsOfTheirOwn) {
    TempFolder root;
    fs::create_directories(root.file("a"));
    fs::create_directories(root.file("b"));
    root.write("a/ship.md3", buildModel(sampleShip()).bytes);
    fs::create_hard_link(root.file("a/ship.md3"), root.file("a/copy.md3"));
    fs::create_hard_link(root.file("a/ship.md3"), root.file("b/boat.md3"));
    const std::vector<std::string> models = {"a/ship.md3", "b/boat.md3", "a/copy.md3", "b/../a/ship.md3", "a/ship.md3"};
    const Check check = runSidecheck(root, models);
    EXPECT_EQ(check.summary, summary(3, 0, {6}, 2));

    const ToolRun update =
        runTool("sidecheck", root.path(), Streams::Separate, {"--update", "a/ship.md3", "b/boat.md3", "a/copy.md3"});
    EXPECT_EQ(update.exitCode, 0) << update.out << update.err;
    for (const char* side :
         {"a/ship.bounds", "a/ship.tag", "a/copy.bounds", "a/copy.tag", "b/boat.bounds", "b/boat.tag"}) {
        EXPECT_TRUE(root.exists(side)) << side;
    }
    EXPECT_EQ(runSidecheck(root, {"-r", "."}).run.exitCode, 0);
}

// The parts of --shard, run one by one as machines of a farm would, report
// between them exactly what one run of the whole tree reports: the same
// lines (every folder, with its conflicts, orphans and leftovers, in one
// part), JSON summaries that add up to its summary, and the largest exit
// status is its exit status.
TEST(Sidecheck, ShardsAddUpToOneRun) {
    PlantedTree tree;
    plantProblems(tree);
    TempFolder& root = tree.root;
    // More folders, each with problems of every kind: copies of the one
    // planted.
    for (const char* copy : {"assets/props2", "assets/more/props", "assets/more/props3", "other"}) {
        fs::create_directories(fs::path(root.file(copy)).parent_path());
        fs::copy(root.file("assets/props"), root.file(copy), fs::copy_options::recursive);
    }
    if (isNativeTool("sidecheck")) {
        root.write("assets/more/ship.MD3", buildModel(sampleShip()).bytes);
        root.write("assets/more/ship.md3", buildModel(sampleShip()).bytes);
    }
    const std::vector<std::string> given = {"-r", "assets", "other"};
    const auto sorted = [](std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const Check whole = runSidecheck(root, given);
    std::vector<std::string> json = given;
    json.push_back("--json");
    const std::vector<std::string> wholeJson = linesOf(withoutCarriageReturns(runSidecheck(root, json).run.out));
    ASSERT_FALSE(wholeJson.empty());

    const int parts = 4;
    std::vector<std::string> lines, jsonLines;
    std::map<std::string, long> sums;
    int largest = 0;
    for (int part = 1; part <= parts; ++part) {
        std::vector<std::string> arguments = given;
        arguments.insert(arguments.end(), {"--shard", std::to_string(part) + "/" + std::to_string(parts)});
        const Check check = runSidecheck(root, arguments);
        largest = std::max(largest, check.run.exitCode);
        lines.insert(lines.end(), check.lines.begin(), check.lines.end());
        arguments.push_back("--json");
        std::vector<std::string> objects = linesOf(withoutCarriageReturns(runSidecheck(root, arguments).run.out));
        ASSERT_FALSE(objects.empty());
        // Every number of the summary but the schema and the exit status is
        // a count, to be added.
        const std::string summaryObject = objects.back();
        objects.pop_back();
        jsonLines.insert(jsonLines.end(), objects.begin(), objects.end());
        for (std::size_t at = 0; (at = summaryObject.find("\":", at)) != std::string::npos; ++at) {
            const std::size_t keyStart = summaryObject.rfind('"', at - 1) + 1;
            const std::string key = summaryObject.substr(keyStart, at - keyStart);
            if (key == "schema" || key == "exit_status" || !std::isdigit(summaryObject[at + 2])) continue;
            sums[key] += std::stol(summaryObject.substr(at + 2));
        }
    }
    EXPECT_EQ(largest, whole.run.exitCode);
    EXPECT_EQ(sorted(lines), whole.lines);
    std::vector<std::string> wholeObjects = wholeJson;
    wholeObjects.pop_back();
    EXPECT_EQ(sorted(jsonLines), sorted(wholeObjects));
    // The added-up summary, written as the whole run's is.
    std::string added = wholeJson.back();
    for (std::size_t at = 0; (at = added.find("\":", at)) != std::string::npos; ++at) {
        const std::size_t keyStart = added.rfind('"', at - 1) + 1;
        const std::string key = added.substr(keyStart, at - keyStart);
        if (!sums.count(key)) continue;
        const std::size_t end = added.find_first_not_of("0123456789", at + 2);
        added.replace(at + 2, end - (at + 2), std::to_string(sums[key]));
    }
    EXPECT_EQ(added, wholeJson.back());
    // Every folder counted once: assets, more, the four copies and the
    // folder each holds at a side file's name, and other.
    EXPECT_NE(added.find("\"folders\":12,"), std::string::npos) << added;
    if (isNativeTool("sidecheck")) {
        EXPECT_NE(added.find("\"conflict\":2,"), std::string::npos) << added;
    }

    // A part with no folder of its own is no failure, and K/N is checked.
    for (const char* wrong : {"0/4", "5/4", "1/0", "x", "1/", "2/1"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(runSidecheck(root, {"--shard", wrong, "assets"}).run.exitCode, 2);
    }
}

// In JSON every object has its type; the report is one a build can gate on:
// a run that cannot go on writes an error object with what it is about and
// why (an empty report is never what a failure leaves), a side file's
// problem names its model and tool, and the summary carries the schema, the
// exit status and the problem counts in an object of their own.
TEST(Sidecheck, JsonReportIsOneToGateOn) {
    TempFolder root;
    fs::create_directory(root.file("assets"));
    root.write("assets/ship.md3", buildModel(sampleShip()).bytes);
    root.write("nulbyte.txt", std::string("assets\0x\n", 9));
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {"a folder that is not there",
         {"--json", "nowhere"},
         2,
         {R"({"type":"error","schema":1,"exit_status":2,"path":{"text":"nowhere"},"reason":"no such folder",)"
          R"("message":"sidecheck: cannot read nowhere: no such folder"})"}},
        {"wrong arguments",
         {"--json", "-j", "x"},
         2,
         {R"({"type":"error","schema":1,"exit_status":2,"reason":"-j needs a number from 1 to 9999, not x",)"
          R"("message":"sidecheck: -j needs a number from 1 to 9999, not x"})"}},
        {"a list with a NUL byte",
         {"--json", "--files-from", "nulbyte.txt"},
         2,
         {R"j({"type":"error","schema":1,"exit_status":2,"path":{"text":"nulbyte.txt"},)j"
          R"j("reason":"line 1 of the list nulbyte.txt holds a NUL byte (a list of NUL-separated paths takes -0)",)j"
          R"j("message":"sidecheck: line 1 of the list nulbyte.txt holds a NUL byte (a list of NUL-separated paths )j"
          R"j(takes -0)"})j"}},
        {"missing side files",
         {"--json", "assets"},
         1,
         {R"({"type":"missing","model":{"text":"assets/ship.md3"},"side_file":{"text":"assets/ship.bounds"},)"
          R"("tool":"extentgen"})",
          R"({"type":"missing","model":{"text":"assets/ship.md3"},"side_file":{"text":"assets/ship.tag"},)"
          R"("tool":"attachgen"})",
          R"({"type":"summary","schema":1,"exit_status":1,"folders":1,"models":1,"current":0,"with_problems":1,)"
          R"("problems":{"missing":2,"stale":0,"unexpected":0,"refused":0,"conflict":0,"blocked":0,"orphan":0,)"
          R"("leftover":0},"wrote":0,"removed":0})"}},
        {"--update",
         {"--json", "--update", "assets"},
         0,
         {R"({"type":"wrote","model":{"text":"assets/ship.md3"},"side_file":{"text":"assets/ship.bounds"},)"
          R"("tool":"extentgen"})",
          R"({"type":"wrote","model":{"text":"assets/ship.md3"},"side_file":{"text":"assets/ship.tag"},)"
          R"("tool":"attachgen"})",
          R"({"type":"ok","model":{"text":"assets/ship.md3"}})",
          R"({"type":"summary","schema":1,"exit_status":0,"folders":1,"models":1,"current":1,"with_problems":0,)"
          R"("problems":{"missing":0,"stale":0,"unexpected":0,"refused":0,"conflict":0,"blocked":0,"orphan":0,)"
          R"("leftover":0},"wrote":2,"removed":0})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = runTool("sidecheck", root.path(), Streams::Separate, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        std::string out = withoutCarriageReturns(run.out);
        // A Windows program joins paths with a backslash, which JSON writes
        // as two.
        for (std::size_t at; (at = out.find("\\\\")) != std::string::npos;) out.replace(at, 2, "/");
        EXPECT_EQ(linesOf(out), c.objects);
    }
}

// Too little memory, or threads the system will not give, never abort a
// run: a tool reports a model it cannot hold in its own words and goes on;
// sidecheck says it cannot check the model (it never guesses at side files
// it could not work out) and ends with exit status 2; -j asks for the
// threads it can have and goes on with fewer.
TEST(Sidecheck, NoMemoryOrThreadsNeverAbortsARun) {
    if (!isNativeTool("sidecheck") || !canLimitAddressSpace()) {
        GTEST_SKIP() << "a limit on the address space needs the program built here, without AddressSanitizer";
    }
    if (runsUnderEmulator("sidecheck")) {
        GTEST_SKIP() << "qemu-user reserves a 32-bit program's address space from 0, below its image at 128 MiB: "
                        "a bound of 64 MiB leaves it no room to start";
    }
    TempFolder root;
    // 400,000 empty surfaces: 43 MB of model whose outcome needs several
    // times that, beside a model that needs next to nothing.
    constexpr std::int32_t kSurfaces = 400000;
    std::string header = buildModel(sampleCrate()).bytes.substr(0, 108);
    putInt32(header, offsets::kNumOfFrames, 1);
    putInt32(header, offsets::kNumOfTags, 0);
    putInt32(header, offsets::kNumOfSurfaces, kSurfaces);
    putInt32(header, offsets::kOfsFrames, 108);
    putInt32(header, offsets::kOfsTags, 164);
    putInt32(header, offsets::kOfsSurfaces, 164);
    putInt32(header, 104, 164 + 108 * kSurfaces);  // ofsEnd
    std::string surface(108, '\0');
    surface.replace(0, 4, "IDP3");
    putInt32(surface, offsets::kSurfaceNumOfFrames, 1);
    for (const std::size_t field :
         {offsets::kSurfaceOfsTriangles, offsets::kSurfaceOfsShaders, offsets::kSurfaceOfsTexCoords,
          offsets::kSurfaceOfsVertices, offsets::kSurfaceOfsEnd}) {
        putInt32(surface, field, 108);
    }
    std::string model = header + std::string(56, '\0');
    model.reserve(model.size() + surface.size() * kSurfaces);
    for (std::int32_t i = 0; i < kSurfaces; ++i) model += surface;
    root.write("big.md3", model);
    root.write("small.md3", buildModel(sampleCrate()).bytes);
    constexpr std::uint64_t kLimit = std::uint64_t{64} << 20;

    const ToolRun extentgen = runTool("extentgen", root.path(), Streams::Separate, {}, kLimit);
    EXPECT_EQ(extentgen.exitCode, 0);
    const std::vector<std::string> passes = sortedPasses(extentgen.err, "File Found:");
    EXPECT_EQ(passes.front(), "File Found:big.md3\nNot enough memory for the file:big.md3!\nFailed to load md3\n");
    EXPECT_TRUE(root.exists("small.bounds"));
    EXPECT_FALSE(root.exists("big.bounds"));

    // With threads that read ahead, the failure of the one that read the
    // model reaches the report all the same.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-j", "1"}, std::vector<std::string>{"-j", "4"},
          std::vector<std::string>{"--json", "-j", "1"}}) {
        const ToolRun check = runTool("sidecheck", root.path(), Streams::Separate, arguments, kLimit);
        EXPECT_EQ(check.exitCode, 2) << check.out << check.err;
        EXPECT_EQ(check.err, "sidecheck: cannot check big.md3: not enough memory to check it\n");
        if (arguments.front() == "--json") {
            EXPECT_NE(check.out.find(R"({"type":"error","schema":1,"exit_status":2,"path":{"text":"big.md3"})"),
                      std::string::npos)
                << check.out;
        }
    }
    fs::remove(root.file("big.md3"));
    // 200 threads' stacks are more than a gigabyte of address space.
    const ToolRun many =
        runTool("sidecheck", root.path(), Streams::Separate, {"-j", "200", "--update"}, std::uint64_t{1} << 30);
    EXPECT_EQ(many.exitCode, 0) << many.err;
    EXPECT_EQ(linesOf(many.out).back(), summary(1, 1, {}));
}

}  // namespace
}  // namespace md3test
