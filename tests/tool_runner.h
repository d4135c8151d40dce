// Runs a tool the way a user would, in a folder of its own, and captures what
// it prints. The tool is started in a new session, without a controlling
// terminal, so a key wait ends at once.
//
// The command that starts each tool comes from a setting (EXTENTGEN_COMMAND,
// ATTACHGEN_COMMAND, SIDECHECK_COMMAND, SIDEVIEW_COMMAND: words separated by
// spaces) and defaults to the tool built with the tests, started as the tests
// are (through qemu-i386 in a 32-bit build on a machine that cannot start
// 32-bit programs), so the same cases can run against another build of the
// tools, such as a Windows build under an emulator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/temp_folder.h"

namespace md3test {

struct ToolRun {
    bool exited = false;  // ended by itself rather than by a signal or at the wait's limit (waitLimit)
    int exitCode = -1;
    std::string out;   // standard output (everything, when merged or on a terminal)
    std::string err;   // standard error (empty when merged or on a terminal)
    long peakKiB = 0;  // the most memory the process held at once (resident), in KiB
};

// Where the tool's standard output and standard error go: two pipes, one
// pipe, or one pseudo-terminal (as in a terminal window, though still without
// a controlling terminal), whose bytes are kept as they came but for CR LF,
// which is LF.
enum class Streams { Separate, Merged, Terminal };

// The words of the command that starts `tool` ("extentgen", "attachgen",
// "sidecheck" or "sideview").
std::vector<std::string> toolCommand(const std::string& tool);
// True when the command is the default one: the tool built with the tests.
bool isNativeTool(const std::string& tool);
// True when the tool built with the tests runs under an emulator (qemu-i386
// for a 32-bit build here): what the kernel counts of its process is then
// the emulator's.
bool runsUnderEmulator(const std::string& tool);
// A program built with the tests, as the start of a shell command: quoted,
// behind the build's emulator where it has one.
std::string shellCommandFor(const std::string& program);

// The word size of the tool's program: 32 or 64 (0 when it cannot be told).
// The native tool has that of the tests; a Windows program named in the
// command (the word that ends in ".exe") is asked by its file header.
int toolWordSize(const std::string& tool);

// False when the tools are built with AddressSanitizer, which reserves
// terabytes of address space for itself, so that no run of them can be given
// a bounded one (runTool's `addressSpaceLimit`).
bool canLimitAddressSpace();

// In a child process whose streams are in place: the current folder
// `folder`, then the command. Never returns.
[[noreturn]] void execIn(std::vector<std::string> command, const std::string& folder);

// In a child process: standard input from `inFd` (from /dev/null when it is
// -1), standard output and error to the given descriptors, then execIn.
[[noreturn]] void execInFolder(std::vector<std::string> command, const std::string& folder, int outFd, int errFd,
                               int inFd = -1);

// `addressSpaceLimit` (bytes, 0 for none) caps the tool's address space, so a
// tool that reserves memory out of proportion to its input fails the run
// (under qemu-i386, the range that qemu reserves for the program).
// `fileSizeLimit` (bytes, 0 for none) caps the size of every file the tool
// writes, as a full disk would: a write past it fails.
// `beforeStart`, when given, runs in the child just before the tool starts
// (to take another user's identity, say).
ToolRun runTool(const std::string& tool, const std::string& folder, Streams streams = Streams::Separate,
                const std::vector<std::string>& extraArguments = {}, std::uint64_t addressSpaceLimit = 0,
                std::uint64_t fileSizeLimit = 0, const std::function<void()>& beforeStart = nullptr);

// As runTool, started by the words of `command` rather than toolCommand's
// (a copy of the program, say).
ToolRun runCommand(const std::string& tool, std::vector<std::string> command, const std::string& folder,
                   Streams streams = Streams::Separate, const std::vector<std::string>& extraArguments = {},
                   const std::function<void()>& beforeStart = nullptr);

// A pipe whose ends a program started does not keep: only the copies it is
// given as its standard streams.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void closeRead();
    void closeWrite();
};

// Waits for the child to end: its exit code, or -1 when a signal ended it.
int finish(int child);

// Every byte read from `fd` until its other end is closed, as it came.
std::string readAll(int fd);

// The tool built with the tests, copied for a run as another user. The build
// folder may lie where that user cannot go (a clone in a folder that only its
// owner may enter), so the program (linked against the system's libraries
// alone) is copied into a temporary folder that every user may enter, and
// the command starts the copy, as the tool's own command would start the
// program (through the build's emulator, say). Another tool than the one
// built with the tests is left as it is.
class ToolCopy {
public:
    explicit ToolCopy(const std::string& tool);
    const std::vector<std::string>& command() const { return command_; }
    // "" when the user `uid` of group `gid` can start the copy and enter
    // `folder`; else what it cannot reach.
    std::string unreachableBy(unsigned uid, unsigned gid, const std::string& folder) const;

private:
    TempFolder copies_;
    std::string program_;  // the copy, "" for another tool
    std::vector<std::string> command_;
};

// The name of a model's side file as the tools make it: "ship.bounds" for
// "ship.md3" and "bounds". (Independent of the tools' own rule, so that a
// fault in it shows.)
std::string sideName(const std::string& model, const std::string& extension);

// The text with every CR LF turned into LF: console lines of a Windows build
// may end in CR LF, and the tests compare lines.
std::string withoutCarriageReturns(const std::string& text);

// The text with every backslash turned into a slash: a Windows program names
// a file in a folder given without a separator with a backslash
// ("tree\\z.md3"), where the tests, and a POSIX build, have a slash.
std::string withSlashes(std::string text);

// Splits console output into passes, one per "File Found" line, each pass
// holding its lines; the order of passes follows the directory search, so
// tests compare them sorted. Lines before the first pass form pass 0 when
// there are any.
std::vector<std::string> sortedPasses(const std::string& output, const std::string& passStart);

}  // namespace md3test
