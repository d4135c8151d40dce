// What sidecheck does beyond a check, and its failures: --update, --stamp and
// --prune, and a build's step that makes its folders, each against a
// read-only and a full file system, where a failure must never pass for
// success; and --prune, which removes what no model calls for and nothing
// else.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sidecheck_support.h"
#include "tests/tool_runner.h"
#include "testsupport/md3_builder.h"

namespace fs = std::filesystem;

namespace md3test {
namespace {

// A small tmpfs mounted at a folder for one test, unmounted at its end.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& at) : at_(at) {
        fs::create_directory(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=256k,nr_inodes=64") != 0) failure_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (failure_.empty()) umount2(at_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Why it could not be mounted; empty when it is.
    const std::string& failure() const { return failure_; }

    void makeReadOnly() const {
        ASSERT_EQ(mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    }
    // Fills it: every block taken by one file, then every inode by empty
    // ones, so that neither a byte nor a new entry fits.
    void fill() const {
        const int fd = ::open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
        ::close(fd);
        for (int i = 0;; ++i) {
            const int entry = ::open((at_ + "/inode" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
            if (entry < 0) {
                ASSERT_EQ(errno, ENOSPC);
                break;
            }
            ::close(entry);
        }
    }

private:
    std::string at_;
    std::string failure_;
};

// The "type" of each JSON object of a report, and the "reason" of each that
// has one.
struct Objects {
    std::vector<std::string> types;
    std::vector<std::string> reasons;
};

std::string field(const std::string& object, const std::string& key) {
    const std::string start = "\"" + key + "\":\"";
    const std::size_t at = object.find(start);
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + start.size();
    return object.substr(from, object.find('"', from) - from);
}

Objects objectsOf(const std::string& out) {
    Objects objects;
    for (const std::string& line : linesOf(withoutCarriageReturns(out))) {
        objects.types.push_back(field(line, "type"));
        const std::string reason = field(line, "reason");
        if (!reason.empty()) objects.reasons.push_back(reason);
    }
    return objects;
}

// Every option that can fail a step fails it on a read-only file system and
// on a full one, with exit status 1 and the side file's object carrying the
// reason (2, with an error object, where the step cannot make its folders),
// and passes where the system lets it do its work. Nothing is left half-done:
// the files are as they were, or as asked.
TEST(Sidecheck, EveryMendingThatFailsFailsTheRun) {
    enum class Plant { Update, Stamp, Prune, Step, StepInFolders };
    enum class Mode { ReadOnly, Full };
    struct Outcome {
        int exitCode;
        std::vector<std::string> types;
        std::string reason;  // in each reason given, from the program built with the tests
    };
    struct Case {
        const char* what;
        Plant plant;
        std::vector<std::string> arguments;
        Outcome readOnly;
        Outcome full;
    };
    const std::string readOnly = "Read-only file system";
    const std::string full = "No space left on device";
    const std::vector<std::string> step = {
        "--json", "-q", "--update", "--bounds-file", "out/a/ship.bounds", "--tag-file", "out/b/ship.tag", "m/ship.md3"};
    const Case cases[] = {
        {"--update",
         Plant::Update,
         {"--json", "--update", "m"},
         {1, {"stale", "missing", "summary"}, readOnly},
         {1, {"stale", "missing", "summary"}, full}},
        {"--stamp",
         Plant::Stamp,
         {"--json", "-q", "--update", "--stamp", "m/ship.md3"},
         {1, {"stale", "stale", "summary"}, "cannot give it the time of its model: " + readOnly},
         {0, {"summary"}, ""}},
        {"--prune",
         Plant::Prune,
         {"--json", "--update", "--prune", "m"},
         {1, {"leftover", "orphan", "ok", "summary"}, readOnly},
         {0, {"removed", "removed", "ok", "summary"}, ""}},
        {"--bounds-file and --tag-file, making their folders",
         Plant::Step,
         step,
         {2, {"error"}, readOnly},
         {2, {"error"}, full}},
        {"--bounds-file and --tag-file, in their folders",
         Plant::StepInFolders,
         step,
         {1, {"missing", "missing", "summary"}, readOnly},
         {1, {"missing", "missing", "summary"}, full}},
    };
    const std::string ship = buildModel(sampleShip()).bytes;
    for (const Case& c : cases) {
        for (const Mode mode : {Mode::ReadOnly, Mode::Full}) {
            SCOPED_TRACE(std::string(c.what) + (mode == Mode::ReadOnly ? ", read-only" : ", full"));
            const Outcome& expected = mode == Mode::ReadOnly ? c.readOnly : c.full;
            TempFolder root;
            const SmallFileSystem small(root.file("fs"));
            if (!small.failure().empty()) {
                GTEST_SKIP() << "cannot mount a tmpfs here (" << small.failure()
                             << "): a read-only and a full file system are tested as root";
            }
            fs::create_directory(root.file("fs/m"));
            root.write("fs/m/ship.md3", ship);
            runBothTools(root.file("fs/m"));
            const fs::path model = root.file("fs/m/ship.md3");
            switch (c.plant) {
            case Plant::Update:
                root.write("fs/m/ship.bounds", "stale");
                fs::remove(root.file("fs/m/ship.tag"));
                break;
            case Plant::Stamp:
                // The model touched, its bytes the same (a whole second later:
                // Windows keeps times in steps of 100 ns).
                fs::last_write_time(model, std::chrono::floor<std::chrono::seconds>(fs::last_write_time(model)) +
                                               std::chrono::hours(1));
                break;
            case Plant::Prune:
                root.write("fs/m/gone.tag", "");
                root.write("fs/m/.gone.bounds.4711.0a1b2c3d.tmp", "a run that died");
                break;
            case Plant::StepInFolders:
                fs::create_directories(root.file("fs/out/a"));
                fs::create_directories(root.file("fs/out/b"));
                break;
            case Plant::Step:
                break;
            }
            if (mode == Mode::ReadOnly) {
                small.makeReadOnly();
            } else {
                small.fill();
            }
            const auto before = root.snapshot();
            const ToolRun run = runTool("sidecheck", root.file("fs"), Streams::Separate, c.arguments);
            EXPECT_EQ(run.exitCode, expected.exitCode) << run.out << run.err;
            const Objects objects = objectsOf(run.out);
            EXPECT_EQ(objects.types, expected.types) << run.out;
            const std::string status = "\"exit_status\":" + std::to_string(expected.exitCode);
            EXPECT_NE(run.out.find(status), std::string::npos) << run.out;
            // Each problem left, and an error, says why; standard error says it
            // too.
            const std::size_t failed = static_cast<std::size_t>(std::count_if(
                expected.types.begin(), expected.types.end(),
                [](const std::string& type) { return type != "ok" && type != "summary" && type != "removed"; }));
            EXPECT_EQ(objects.reasons.size(), failed) << run.out;
            EXPECT_EQ(run.err.empty(), failed == 0) << run.err;
            // The system's own words, where the program is this system's.
            for (const std::string& reason : objects.reasons) {
                if (!isNativeTool("sidecheck")) break;
                EXPECT_NE(reason.find(expected.reason), std::string::npos) << reason;
            }
            if (expected.exitCode != 0) {
                EXPECT_EQ(root.snapshot(), before) << "a run that failed changed the files";
            } else if (c.plant == Plant::Stamp) {
                EXPECT_EQ(fs::last_write_time(root.file("fs/m/ship.bounds")), fs::last_write_time(model));
                EXPECT_EQ(fs::last_write_time(root.file("fs/m/ship.tag")), fs::last_write_time(model));
            } else {
                EXPECT_FALSE(root.exists("fs/m/gone.tag"));
                EXPECT_FALSE(root.exists("fs/m/.gone.bounds.4711.0a1b2c3d.tmp"));
            }
        }
    }
}

// --stamp and --prune are what --update does beyond making side files:
// without it they are refused, and so is --prune where a folder is not
// looked at whole (a model given as a file, on the command line or in a
// list) and with --watch. A refusal comes before anything is removed.
TEST(Sidecheck, StampAndPruneAreRefusedWhereTheyCannotHoldTrue) {
    TempFolder root;
    fs::create_directory(root.file("assets"));
    root.write("assets/ship.md3", buildModel(sampleShip()).bytes);
    runBothTools(root.file("assets"));
    root.write("assets/gone.tag", "");
    root.write("models.txt", "assets\nassets/ship.md3\n");
    root.write("folders.txt", "assets\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::string modelGiven =
        "sidecheck: --prune goes with folders alone, not with the model assets/ship.md3: the rest of its folder is "
        "not looked at";
    const Case cases[] = {
        {{"--stamp", "assets/ship.md3"}, "sidecheck: --stamp goes with --update"},
        {{"--prune", "assets"}, "sidecheck: --prune goes with --update"},
        {{"--update", "--prune", "assets", "assets/ship.md3"}, modelGiven},
        {{"--update", "--prune", "--files-from", "models.txt"}, modelGiven},
        {{"--watch", "--update", "--prune", "assets"}, "sidecheck: --prune does not go with --watch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const Check check = runSidecheck(root, c.arguments);
        EXPECT_EQ(check.run.exitCode, 2);
        EXPECT_EQ(check.run.out, "");
        EXPECT_EQ(startsWith(withoutCarriageReturns(check.run.err), c.error + "\nUsage: sidecheck "), true)
            << check.run.err;
    }
    const ToolRun json =
        runTool("sidecheck", root.path(), Streams::Separate, {"--json", "--update", "--prune", "assets/ship.md3"});
    EXPECT_EQ(json.exitCode, 2);
    EXPECT_EQ(objectsOf(json.out).types, std::vector<std::string>{"error"});
    EXPECT_TRUE(root.exists("assets/gone.tag"));
    // A list of folders is folders given whole.
    const ToolRun listed =
        runTool("sidecheck", root.path(), Streams::Separate, {"--update", "--prune", "--files-from", "folders.txt"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(withSlashes(withoutCarriageReturns(listed.out)),
              "removed assets/gone.tag\nok assets/ship.md3\n" + summary(1, 1, {}) + "\n");
}

// --update --prune removes every unexpected side file, orphan and leftover
// it finds, each with its line, and nothing else: not what a link at such a
// name leads to, not a folder at a side file's name, not a read-only file.
// What it removed is no problem, and a check after it finds what it left.
TEST(Sidecheck, PruneRemovesWhatNoModelCallsForAndNothingElse) {
    PlantedTree tree;
    plantProblems(tree);
    TempFolder& root = tree.root;
    const auto at = [](const std::string& name) { return "assets/props/" + name; };
    std::vector<std::string> removed = {".ghost.tag.4711.0a1b2c3d.tmp",
                                        ".preview.html.4711.0a1b2c3d.tmp",
                                        "deleted.bounds",
                                        "deleted.tag",
                                        "negative_tag_offset.tag",
                                        "tags_past_end.tag",
                                        "version14.bounds"};
    root.write(at("kept.tag"), "read-only");
    ASSERT_EQ(chmod(root.file(at("kept.tag")).c_str(), 0444), 0);
    // Links, at an orphan's name and at an unexpected side file's, to a file
    // and to a folder outside the tree; a FIFO at an orphan's name.
    TempFolder outside;
    const bool native = isNativeTool("sidecheck");
    if (native) {
        outside.write("file", root.read(at("version14.bounds")));
        fs::create_directory(outside.file("folder"));
        outside.write("folder/inside", "kept");
        fs::remove(root.file(at("version14.bounds")));
        fs::create_symlink(outside.file("file"), root.file(at("version14.bounds")));
        fs::create_symlink(outside.file("file"), root.file(at("link.tag")));
        fs::create_directory_symlink(outside.file("folder"), root.file(at("folder.bounds")));
        ASSERT_EQ(mkfifo(root.file(at("pipe.tag")).c_str(), 0644), 0);
        removed.insert(removed.end(), {"folder.bounds", "link.tag", "pipe.tag"});
    }
    const auto outsideBefore = outside.snapshot();
    ToolRun prune = runTool("sidecheck", root.path(), Streams::Separate, {"-r", "--update", "--prune", "assets"});
    prune.out = withSlashes(withoutCarriageReturns(prune.out));
    EXPECT_EQ(prune.exitCode, 1);
    EXPECT_EQ(withSlashes(withoutCarriageReturns(prune.err)),
              "sidecheck: cannot remove " + at("kept.tag") + ": read-only\n");
    std::vector<std::string> removedLines, reported;
    for (const std::string& line : linesOf(prune.out)) {
        if (startsWith(line, "removed ")) {
            removedLines.push_back(line.substr(8));
        } else if (!startsWith(line, "wrote ")) {
            reported.push_back(line);
        }
    }
    std::sort(removedLines.begin(), removedLines.end());
    std::vector<std::string> expected;
    for (const std::string& name : removed) expected.push_back(at(name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removedLines, expected);
    for (const std::string& path : expected) {
        EXPECT_EQ(fs::symlink_status(root.file(path)).type(), fs::file_type::not_found) << path;
    }
    EXPECT_EQ(outside.snapshot(), outsideBefore);
    EXPECT_TRUE(fs::is_directory(root.file(at("b.tag"))));
    EXPECT_EQ(root.read(at("kept.tag")), "read-only");
    for (const auto& [path, bytes] : tree.untouched) EXPECT_EQ(root.read(path), bytes) << path;
    // Left: the refusals, the folder in a side file's way and the read-only
    // orphan, as a check after it finds them.
    const Check after = runSidecheck(root, {"-r", "assets"});
    EXPECT_EQ(reported, linesOf(withoutCarriageReturns(after.run.out)));
    std::vector<std::string> left;
    for (const std::string& line : after.lines) {
        if (!startsWith(line, "ok ")) left.push_back(line);
    }
    std::vector<std::string> leftExpected = {"orphan " + at("kept.tag")};
    for (const std::string& line : tree.problems) {
        if (startsWith(line, "refused ") || startsWith(line, "blocked ")) leftExpected.push_back(line);
    }
    std::sort(leftExpected.begin(), leftExpected.end());
    EXPECT_EQ(left, leftExpected);
}

// A gate that makes the side files of a tree and removes what is dead
// passes once a model was rightly deleted: each removed object names the
// file and the problem it was, the summary counts them, and with -q in lines
// for people nothing is printed.
TEST(Sidecheck, GateWithPrunePassesOnceAModelIsDeleted) {
    TempFolder root;
    fs::create_directory(root.file("assets"));
    root.write("assets/ship.md3", buildModel(sampleShip()).bytes);
    root.write("assets/crate.md3", buildModel(sampleCrate()).bytes);
    runBothTools(root.file("assets"));
    fs::remove(root.file("assets/crate.md3"));
    const std::string tag = root.read("assets/crate.tag");
    EXPECT_EQ(runSidecheck(root, {"-q", "--update", "assets"}).run.exitCode, 1);

    const ToolRun gate =
        runTool("sidecheck", root.path(), Streams::Separate, {"--json", "-q", "--update", "--prune", "assets"});
    EXPECT_EQ(gate.exitCode, 0) << gate.err;
    std::string out = withoutCarriageReturns(gate.out);
    // A Windows program joins paths with a backslash, which JSON writes as
    // two.
    for (std::size_t found; (found = out.find("\\\\")) != std::string::npos;) out.replace(found, 2, "/");
    EXPECT_EQ(linesOf(out),
              (std::vector<std::string>{
                  R"({"type":"removed","side_file":{"text":"assets/crate.bounds"},"problem":"orphan"})",
                  R"({"type":"removed","side_file":{"text":"assets/crate.tag"},"problem":"orphan"})",
                  R"({"type":"summary","schema":1,"exit_status":0,"folders":1,"models":1,"current":1,)"
                  R"("with_problems":0,"problems":{"missing":0,"stale":0,"unexpected":0,"refused":0,"conflict":0,)"
                  R"("blocked":0,"orphan":0,"leftover":0},"wrote":0,"removed":2})"}));
    EXPECT_EQ(runSidecheck(root, {"assets"}).run.exitCode, 0);

    root.write("assets/crate.tag", tag);
    const ToolRun quiet = runTool("sidecheck", root.path(), Streams::Separate, {"-q", "--update", "--prune", "assets"});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_FALSE(root.exists("assets/crate.tag"));
}

}  // namespace
}  // namespace md3test
