// What the side files and console lines of both tools survive: closed
// standard streams, a reader that goes away or is slow, a run killed half-way,
// two runs in one folder, and side-file names that are links.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "tests/tool_runner.h"
#include "tests/wait_limit.h"
#include "testsupport/md3_builder.h"

namespace md3test {
namespace {

struct Tool {
    std::string name;
    std::string side;  // the side file's extension
};

const Tool kTools[] = {{"extentgen", "bounds"}, {"attachgen", "tag"}};

// A model whose bounds trace runs to `surfaces` × 4 lines.
std::string modelWithSurfaces(int surfaces) {
    ModelShape shape = sampleCrate();
    for (int i = 0; i < surfaces; ++i) {
        SurfaceShape surface;
        surface.name = "part" + std::to_string(i);
        surface.frames = {{{0, 0, 0}, {64, 64, 64}, {static_cast<std::int16_t>(i), 0, 0}}};
        surface.triangles = {{0, 1, 2}};
        shape.surfaces.push_back(surface);
    }
    return buildModel(shape).bytes;
}

using Models = std::map<std::string, std::string>;  // name → bytes

Models someModels() {
    return {{"ship.md3", buildModel(sampleShip()).bytes},
            {"crate.md3", buildModel(sampleCrate()).bytes},
            {"large.md3", modelWithSurfaces(40)}};
}

void writeModels(const TempFolder& folder, const Models& models) {
    for (const auto& [name, bytes] : models) folder.write(name, bytes);
}

// What an ordinary run leaves and prints for `models`.
struct Reference {
    ToolRun run;
    std::map<std::string, std::string> sideFiles;
};

Reference referenceRun(const Tool& tool, const Models& models) {
    TempFolder folder;
    writeModels(folder, models);
    Reference reference;
    reference.run = runTool(tool.name, folder.path());
    for (const auto& entry : models) {
        const std::string side = sideName(entry.first, tool.side);
        reference.sideFiles[side] = folder.read(side);
    }
    return reference;
}

void expectSideFiles(const TempFolder& folder, const Reference& reference) {
    for (const auto& [name, bytes] : reference.sideFiles) {
        ASSERT_TRUE(folder.exists(name)) << name;
        EXPECT_EQ(folder.read(name), bytes) << name;
    }
}

// The side files of the ordinary run, and nothing else beside the models.
void expectOnlySideFiles(const TempFolder& folder, const Reference& reference) {
    expectSideFiles(folder, reference);
    EXPECT_EQ(folder.list().size(), 2 * reference.sideFiles.size());
}

std::vector<std::string> temporaryFiles(const TempFolder& folder) {
    std::vector<std::string> found;
    for (const std::string& name : folder.list()) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) found.push_back(name);
    }
    return found;
}

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

constexpr int kClosed = -1;

// What a child does before it starts the tool, knowing its own process
// number: take another user's identity, or leave files in the tool's way.
using BeforeStart = void (*)(const std::string& folder);

// Starts `command` in `folder` in a new session with the given descriptors as
// its standard input, output and error; kClosed leaves that stream closed.
pid_t startCommand(std::vector<std::string> command, const std::string& folder, int in, int out, int err,
                   BeforeStart beforeStart = nullptr) {
    pid_t child = fork();
    if (child != 0) return child;
    setsid();
    if (beforeStart != nullptr) beforeStart(folder);
    const int wanted[3] = {in, out, err};
    // Out of the way first, so that placing one stream cannot close another.
    int moved[3];
    for (int i = 0; i < 3; ++i) moved[i] = wanted[i] == kClosed ? kClosed : fcntl(wanted[i], F_DUPFD_CLOEXEC, 10);
    for (int i = 0; i < 3; ++i) {
        if (moved[i] == kClosed) {
            close(i);
        } else {
            dup2(moved[i], i);
        }
    }
    execIn(std::move(command), folder);
}

pid_t startTool(const Tool& tool, const std::string& folder, int in, int out, int err,
                BeforeStart beforeStart = nullptr) {
    return startCommand(toolCommand(tool.name), folder, in, out, err, beforeStart);
}

// True once the process has ended, which leaves it to be waited for still
// (by finish): what a test waits for of it can no longer come.
bool hasEnded(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

// The null device, for the streams a case does not look at.
struct NullDevice {
    int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    ~NullDevice() { close(fd); }
};
const NullDevice nullDevice;

TEST(SideFileSafety, ClosedStandardStreamsNeverReceiveSideFiles) {
    const Models models = someModels();
    for (const Tool& tool : kTools) {
        // Under wine the emulator's own descriptors take the closed streams'
        // places before the program starts; a Windows program's files never
        // take a standard handle's place.
        if (!isNativeTool(tool.name)) GTEST_SKIP() << "no closed descriptors to take on Windows";
        const Reference reference = referenceRun(tool, models);
        for (bool errorClosed : {false, true}) {
            SCOPED_TRACE(tool.name + (errorClosed ? ", all three closed" : ", input and output closed"));
            TempFolder folder;
            writeModels(folder, models);
            Pipe err;
            pid_t child = startTool(tool, folder.path(), kClosed, kClosed, errorClosed ? kClosed : err.write);
            err.closeWrite();
            const std::string errText = readAll(err.read);
            EXPECT_EQ(finish(child), 0);
            expectOnlySideFiles(folder, reference);
            if (!errorClosed) {
                EXPECT_EQ(sortedPasses(errText, "File Found"), sortedPasses(reference.run.err, "File Found"));
            }
        }
    }
}

TEST(SideFileSafety, ReaderThatGoesAwayEndsNoRun) {
    const Models models = someModels();
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const Reference reference = referenceRun(tool, models);
        TempFolder folder;
        writeModels(folder, models);
        Pipe out;
        out.closeRead();
        pid_t child = startTool(tool, folder.path(), nullDevice.fd, out.write, out.write);
        out.closeWrite();
        EXPECT_EQ(finish(child), 0);
        expectOnlySideFiles(folder, reference);
    }
}

TEST(SideFileSafety, LinksNamedLikeSideFilesAreReplacedNotWrittenThrough) {
    const Models models = someModels();
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const Reference reference = referenceRun(tool, models);
        TempFolder folder;
        writeModels(folder, models);
        ASSERT_EQ(symlink("ship.md3", folder.file(sideName("ship.md3", tool.side)).c_str()), 0);
        ASSERT_EQ(link(folder.file("crate.md3").c_str(), folder.file(sideName("crate.md3", tool.side)).c_str()), 0);
        ToolRun run = runTool(tool.name, folder.path());
        EXPECT_EQ(run.exitCode, 0);
        for (const auto& [name, bytes] : models) EXPECT_EQ(folder.read(name), bytes) << name;
        // On Windows a file that is open keeps every name of it: each tool
        // closes its model before it replaces the side file, which may be a
        // link to that very model.
        EXPECT_EQ(run.out, reference.run.out);
        expectSideFiles(folder, reference);
    }
}

// Only the tool itself meets a FIFO as a FIFO (under wine it is a pipe of
// another kind). The side file cannot replace it, as it could not be written
// through it without a reader: it fails as before, at once.
TEST(SideFileSafety, FifoNamedLikeSideFileIsLeftAlone) {
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        if (!isNativeTool(tool.name)) GTEST_SKIP() << "a FIFO is a POSIX entry";
        TempFolder folder;
        folder.write("ship.md3", buildModel(sampleShip()).bytes);
        ASSERT_EQ(mkfifo(folder.file(sideName("ship.md3", tool.side)).c_str(), 0644), 0);
        ToolRun run = runTool(tool.name, folder.path(), Streams::Merged);
        EXPECT_TRUE(run.exited);
        EXPECT_NE(run.out.find(tool.name == "extentgen" ? "Failed to write bounds file" : "Failed to write tag file"),
                  std::string::npos);
        EXPECT_EQ(run.out.find("this->"), std::string::npos);
        struct stat st;
        ASSERT_EQ(lstat(folder.file(sideName("ship.md3", tool.side)).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(folder.list().size(), 2u);
    }
}

// The bounds file's trace is printed while the file is being written: a run
// held up there by its reader, then killed, leaves the earlier bounds file as
// it was and one temporary file, and the next run goes on normally.
TEST(SideFileSafety, RunKilledWhileWritingLeavesEarlierSideFile) {
    const Tool& extentgen = kTools[0];
    // A trace (about 160 KB) longer than the lines a tool holds for a model,
    // so that it goes out while the side file is written.
    const Models models = {{"big.md3", modelWithSurfaces(4000)}};
    const Reference reference = referenceRun(extentgen, models);
    TempFolder folder;
    writeModels(folder, models);
    folder.write("big.bounds", "earlier");

    Pipe out;
    fcntl(out.write, F_SETPIPE_SZ, 4096);
    pid_t child = startTool(extentgen, folder.path(), nullDevice.fd, out.write, nullDevice.fd);
    out.closeWrite();
    // The trace fills the pipe, which nobody reads: once the
    // temporary file is there and the pipe is full but for less than a line,
    // the tool has gone as far as it can.
    const int capacity = fcntl(out.read, F_GETPIPE_SZ);
    auto heldUp = [&] {
        int queued = 0;
        return !temporaryFiles(folder).empty() && ioctl(out.read, FIONREAD, &queued) == 0 && queued > capacity - 128;
    };
    const auto deadline = waitDeadline();
    while (!heldUp() && !hasEnded(child) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(heldUp());
    EXPECT_EQ(folder.read("big.bounds"), "earlier");
    kill(child, SIGKILL);
    EXPECT_EQ(finish(child), -1);
    EXPECT_EQ(folder.read("big.bounds"), "earlier");
    EXPECT_EQ(temporaryFiles(folder).size(), 1u);

    ToolRun next = runTool(extentgen.name, folder.path());
    EXPECT_EQ(next.err, reference.run.err);
    expectSideFiles(folder, reference);
    EXPECT_EQ(temporaryFiles(folder).size(), 1u);
}

TEST(SideFileSafety, TwoRunsInOneFolderDoNotMeet) {
    Models models;
    for (int i = 0; i < 30; ++i) models["m" + std::to_string(i) + ".md3"] = modelWithSurfaces(i);
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const Reference reference = referenceRun(tool, models);
        TempFolder folder;
        writeModels(folder, models);
        pid_t first = startTool(tool, folder.path(), nullDevice.fd, nullDevice.fd, nullDevice.fd);
        pid_t second = startTool(tool, folder.path(), nullDevice.fd, nullDevice.fd, nullDevice.fd);
        EXPECT_EQ(finish(first), 0);
        EXPECT_EQ(finish(second), 0);
        expectOnlySideFiles(folder, reference);
    }
}

// Files that another run of the same process number has in the folder: its
// temporary files under the old name and the new. Made by the child, which
// knows the number, just before it starts the tool.
void leaveOtherRunsTemporaryFiles(const std::string& folder) {
    const std::string pid = std::to_string(getpid());
    for (const std::string& name : {".big.bounds." + pid + ".tmp", ".big.tag." + pid + ".tmp"}) {
        const int fd = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 || write(fd, "another run's", 13) != 13) _exit(124);
        close(fd);
    }
}

// Another run with the same process number (containers sharing a volume,
// machines sharing a folder) has its temporary files beside the side files:
// a run never deletes, writes or renames a temporary file it did not make.
TEST(SideFileSafety, TemporaryFilesOfOtherRunsAreNeverTouched) {
    const Models models = {{"big.md3", modelWithSurfaces(40)}};
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        if (!isNativeTool(tool.name)) GTEST_SKIP() << "the Windows program's process number is wine's own";
        const Reference reference = referenceRun(tool, models);
        TempFolder folder;
        writeModels(folder, models);
        pid_t child =
            startTool(tool, folder.path(), nullDevice.fd, nullDevice.fd, nullDevice.fd, leaveOtherRunsTemporaryFiles);
        const std::string pid = std::to_string(child);
        EXPECT_EQ(finish(child), 0);
        expectSideFiles(folder, reference);
        EXPECT_EQ(temporaryFiles(folder),
                  (std::vector<std::string>{".big.bounds." + pid + ".tmp", ".big.tag." + pid + ".tmp"}));
        for (const std::string& name : temporaryFiles(folder)) EXPECT_EQ(folder.read(name), "another run's");
    }
}

// Two runs in one folder, each the first process of a namespace of its own,
// so both have process number 1. Each is held up by its reader while it
// prints its trace, its temporary file made; then one is killed and the other
// let go. Every bounds file that remains is the earlier one or the new one,
// whole, and a run that says it created it is right. The trace is longer
// than the lines a tool holds for a model, so that it goes out while the side
// file is written.
TEST(SideFileSafety, RunsWithTheSameProcessNumberKeepEverySideFileWhole) {
    const Tool& extentgen = kTools[0];
    if (!isNativeTool(extentgen.name)) GTEST_SKIP() << "process namespaces are Linux's";
    if (std::system("unshare --pid --fork --kill-child true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no process namespaces here (they need root)";
    }
    const Models models = {{"big.md3", modelWithSurfaces(4000)}};
    const Reference reference = referenceRun(extentgen, models);
    const std::string& expected = reference.sideFiles.at("big.bounds");
    std::vector<std::string> command{"unshare", "--pid", "--fork", "--kill-child"};
    for (const std::string& word : toolCommand(extentgen.name)) command.push_back(word);
    command[4] = std::filesystem::absolute(command[4]).string();

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempFolder folder;
        writeModels(folder, models);
        folder.write("big.bounds", "earlier");
        Pipe out[2], err[2];
        pid_t runs[2];
        for (int i = 0; i < 2; ++i) {
            fcntl(out[i].write, F_SETPIPE_SZ, 4096);
            runs[i] = startCommand(command, folder.path(), nullDevice.fd, out[i].write, err[i].write);
            out[i].closeWrite();
            err[i].closeWrite();
        }
        // Both are held in their traces (about 160 KB each) once both have
        // made their temporary files.
        const auto deadline = waitDeadline();
        while (temporaryFiles(folder).size() < 2 && !hasEnded(runs[0]) && !hasEnded(runs[1]) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(temporaryFiles(folder).size(), 2u) << "the two runs were not both held in their traces";
        const int victim = round % 2, survivor = 1 - victim;
        kill(runs[victim], SIGKILL);
        readAll(out[survivor].read);
        const std::string survivorErr = readAll(err[survivor].read);
        finish(runs[victim]);
        finish(runs[survivor]);
        const std::string left = folder.read("big.bounds");
        EXPECT_TRUE(left == "earlier" || left == expected) << "a bounds file of " << left.size() << " bytes";
        EXPECT_NE(survivorErr.find("Bounds file created successfully"), std::string::npos);
        EXPECT_TRUE(left == expected) << "the run that was let go said it created the bounds file";
    }
}

// Replacing a side file keeps what the user set on it: its permission bits,
// and its group where the process may set it. A side file that its owner may
// not write is refused for every user, root included.
void becomeNobody(const std::string& folder) {
    if (chmod(folder.c_str(), 0777) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(123);
}

TEST(SideFileSafety, ReplacementKeepsModeAndGroupAndReadOnlyIsRefused) {
    const Models models = {{"ship.md3", buildModel(sampleShip()).bytes},
                           {"crate.md3", buildModel(sampleCrate()).bytes}};
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const Reference reference = referenceRun(tool, models);
        const std::string shared = sideName("ship.md3", tool.side), readOnly = sideName("crate.md3", tool.side);
        const bool root = geteuid() == 0;
        // Permission bits and groups are POSIX's; on Windows the read-only
        // attribute alone is kept, and it is what a read-only file has.
        const bool native = isNativeTool(tool.name);
        // As this user; and as root, once more as another user.
        for (bool asNobody : {false, true}) {
            if (asNobody && !(root && native)) {
                continue;
            }
            SCOPED_TRACE(asNobody ? "as another user" : "as this user");
            TempFolder folder;
            writeModels(folder, models);
            folder.write(shared, "earlier");
            folder.write(readOnly, "keep me");
            ASSERT_EQ(chmod(folder.file(shared).c_str(), 0664), 0);
            ASSERT_EQ(chmod(folder.file(readOnly).c_str(), 0444), 0);
            const gid_t group = 4242;  // only root may give a file a group it is no member of
            if (root) {
                ASSERT_EQ(chown(folder.file(shared).c_str(), static_cast<uid_t>(-1), group), 0);
            }

            // That user starts a copy of the program: the build may lie
            // where it cannot go.
            const ToolCopy copy(tool.name);
            if (asNobody) {
                ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
                const std::string unreachable = copy.unreachableBy(65534, 65534, folder.path());
                if (!unreachable.empty()) GTEST_SKIP() << "user 65534 cannot reach " << unreachable;
            }
            pid_t child = startCommand(copy.command(), folder.path(), nullDevice.fd, nullDevice.fd, nullDevice.fd,
                                       asNobody ? becomeNobody : nullptr);
            EXPECT_EQ(finish(child), 0);
            EXPECT_EQ(folder.read(shared), reference.sideFiles.at(shared));
            EXPECT_EQ(folder.read(readOnly), "keep me");
            struct stat st;
            ASSERT_EQ(stat(folder.file(shared).c_str(), &st), 0);
            if (native) {
                EXPECT_EQ(st.st_mode & 07777, 0664u);
            }
            if (native && root && !asNobody) {
                EXPECT_EQ(st.st_gid, group);
            }
            EXPECT_EQ(temporaryFiles(folder), std::vector<std::string>{});
        }
    }
}

// A non-blocking output (as some build runners hand out) whose reader is slow
// to start: the tool waits for it and every line arrives.
TEST(SideFileSafety, NonBlockingOutputLosesNoLine) {
    Models models;
    for (int i = 0; i < 150; ++i) models["m" + std::to_string(i) + ".md3"] = modelWithSurfaces(i % 4);
    models["big.md3"] = modelWithSurfaces(1000);
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        if (!isNativeTool(tool.name)) GTEST_SKIP() << "a Windows program has no non-blocking output";
        const Reference reference = referenceRun(tool, models);
        TempFolder folder;
        writeModels(folder, models);
        Pipe out;
        fcntl(out.write, F_SETPIPE_SZ, 4096);
        fcntl(out.write, F_SETFL, fcntl(out.write, F_GETFL) | O_NONBLOCK);
        pid_t child = startTool(tool, folder.path(), nullDevice.fd, out.write, out.write);
        out.closeWrite();
        // The reader starts only once the pipe is full, so that the tool has
        // met a full non-blocking output: nearly every byte of the pipe taken,
        // and no more coming while the tool waits for room for its next line.
        const auto deadline = waitDeadline();
        int held = 0, before = -1;
        while (!(held >= 4096 - 128 && held == before) && !hasEnded(child) &&
               std::chrono::steady_clock::now() < deadline) {
            before = held;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (ioctl(out.read, FIONREAD, &held) != 0) break;
        }
        EXPECT_GE(held, 4096 - 128) << "the tool never filled its output";
        const std::string text = readAll(out.read);
        EXPECT_EQ(finish(child), 0);
        // Both streams share the pipe: every line must be there, in some order.
        const std::vector<std::string> lines = sortedLines(text);
        EXPECT_EQ(lines.size(), sortedLines(reference.run.out + reference.run.err).size());
        EXPECT_TRUE(lines == sortedLines(reference.run.out + reference.run.err));
    }
}

}  // namespace
}  // namespace md3test
