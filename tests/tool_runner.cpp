#include "tests/tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "tests/wait_limit.h"

namespace fs = std::filesystem;

namespace md3test {
namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

std::string builtProgram(const std::string& tool) {
    if (tool == "extentgen") return EXTENTGEN_BINARY;
    if (tool == "attachgen") return ATTACHGEN_BINARY;
    if (tool == "sidecheck") return SIDECHECK_BINARY;
    if (tool == "sideview") return SIDEVIEW_BINARY;
    throw std::invalid_argument("unknown tool " + tool);
}

// The program built with the tests, started as the tests are: through the
// build's emulator (MD3TOOLS_LAUNCHER, qemu-i386 for a 32-bit build on a
// machine that cannot start 32-bit programs), or as it is.
std::string defaultCommand(const std::string& tool) {
    const std::string launcher = MD3TOOLS_LAUNCHER;
    return launcher.empty() ? builtProgram(tool) : launcher + " " + builtProgram(tool);
}

// True when the tool built with the tests runs under qemu's user-mode
// emulator. Its program's mappings then lie in a range that qemu reserves in
// its own process, beside qemu's code and translation buffers, and qemu
// ignores a limit on the address space that the program sets (it would bound
// qemu too).
bool underQemu(const std::string& tool) {
    const std::string launcher = MD3TOOLS_LAUNCHER;
    if (launcher.empty() || !isNativeTool(tool)) return false;
    const std::string first = launcher.substr(0, launcher.find(' '));
    return fs::path(first).filename().string().rfind("qemu-", 0) == 0;
}

const char* settingFor(const std::string& tool) {
    if (tool == "extentgen") return "EXTENTGEN_COMMAND";
    if (tool == "attachgen") return "ATTACHGEN_COMMAND";
    if (tool == "sidecheck") return "SIDECHECK_COMMAND";
    if (tool == "sideview") return "SIDEVIEW_COMMAND";
    throw std::invalid_argument("unknown tool " + tool);
}

}  // namespace

std::string withoutCarriageReturns(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

std::vector<std::string> toolCommand(const std::string& tool) {
    std::istringstream words(envOr(settingFor(tool), defaultCommand(tool)));
    std::vector<std::string> command{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    return command;
}

bool isNativeTool(const std::string& tool) { return envOr(settingFor(tool), "").empty(); }

int toolWordSize(const std::string& tool) {
    if (isNativeTool(tool)) return 8 * static_cast<int>(sizeof(void*));
    for (const std::string& word : toolCommand(tool)) {
        if (word.size() < 4 || !std::equal(word.end() - 4, word.end(), ".exe", [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            continue;
        }
        // The PE header, whose place the DOS header gives at 0x3C, starts
        // with "PE\0\0" and the machine the program is for.
        std::ifstream program(word, std::ios::binary);
        unsigned char dos[64] = {}, pe[6] = {};
        if (!program.read(reinterpret_cast<char*>(dos), sizeof dos)) return 0;
        const std::uint32_t peAt = dos[60] | dos[61] << 8 | dos[62] << 16 | static_cast<std::uint32_t>(dos[63]) << 24;
        if (!program.seekg(peAt) || !program.read(reinterpret_cast<char*>(pe), sizeof pe)) return 0;
        if (std::memcmp(pe, "PE\0\0", 4) != 0) return 0;
        switch (pe[4] | pe[5] << 8) {
        case 0x014C:
            return 32;  // Intel 386
        case 0x8664:
            return 64;  // x86-64
        default:
            return 0;
        }
    }
    return 0;
}

bool canLimitAddressSpace() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

void execInFolder(std::vector<std::string> command, const std::string& folder, int outFd, int errFd, int inFd) {
    dup2(inFd >= 0 ? inFd : open("/dev/null", O_RDONLY), STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execIn(std::move(command), folder);
}

void execIn(std::vector<std::string> command, const std::string& folder) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

namespace {

// A pseudo-terminal as a pipe: `ends[1]` the terminal, to be given to a
// program, `ends[0]` the side that reads what the program writes there.
bool openTerminal(int ends[2]) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    const char* name = grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
    const int terminal = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    if (terminal < 0) {
        close(master);
        return false;
    }
    ends[0] = master;
    ends[1] = terminal;
    return true;
}

ToolRun runToolWith(const std::string& tool, std::vector<std::string> command, const std::string& folder,
                    Streams streams, const std::vector<std::string>& extraArguments, std::uint64_t addressSpaceLimit,
                    std::uint64_t fileSizeLimit, const std::function<void()>& beforeStart) {
    command.insert(command.end(), extraArguments.begin(), extraArguments.end());
    // Under qemu the program's address space is the range that qemu reserves
    // for it (-R): the 32-bit program can map no more than that, its image,
    // stack and heap included, as under the limit of a process of its own.
    const bool limitInEmulator = addressSpaceLimit != 0 && underQemu(tool);
    if (limitInEmulator) command.insert(command.begin() + 1, {"-R", std::to_string(addressSpaceLimit)});
    // Absolute program path: the child changes folder before it starts.
    if (command[0].find('/') != std::string::npos) command[0] = fs::absolute(command[0]).string();

    int outPipe[2], errPipe[2];
    if (streams == Streams::Terminal ? !openTerminal(outPipe) : pipe(outPipe) != 0) {
        throw std::runtime_error("no pipe or terminal for the output");
    }
    if (pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        setsid();  // no controlling terminal
        close(outPipe[0]);
        close(errPipe[0]);
        if (addressSpaceLimit != 0 && !limitInEmulator) {
            const auto bytes = static_cast<rlim_t>(addressSpaceLimit);
            const rlimit limit{bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
        }
        if (fileSizeLimit != 0) {
            // A write past the limit raises SIGXFSZ, whose default ends the
            // process: the native tool must set it aside itself. An emulator
            // cannot, and a Windows program knows no such limit: for it the
            // signal is ignored here (an ignored signal stays ignored across
            // exec), so the write fails as on a full disk.
            signal(SIGXFSZ, isNativeTool(tool) ? SIG_DFL : SIG_IGN);
            const auto bytes = static_cast<rlim_t>(fileSizeLimit);
            const rlimit limit{bytes, bytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
        }
        if (beforeStart) beforeStart();
        execInFolder(command, folder, outPipe[1], streams == Streams::Separate ? errPipe[1] : outPipe[1]);
    }
    close(outPipe[1]);
    close(errPipe[1]);

    ToolRun run;
    std::string* sinks[2] = {&run.out, &run.err};
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    // A tool that hangs is ended; one that is only slow (a busy machine, a
    // sanitizer build, an emulator) is given its time.
    const auto deadline = waitDeadline();
    bool timedOut = false;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& p : fds) {
        if (p.fd >= 0) close(p.fd);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakKiB = usage.ru_maxrss;
    run.exited = !timedOut && WIFEXITED(status);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = withoutCarriageReturns(run.out);
    run.err = withoutCarriageReturns(run.err);
    return run;
}

}  // namespace

ToolRun runCommand(const std::string& tool, std::vector<std::string> command, const std::string& folder,
                   Streams streams, const std::vector<std::string>& extraArguments,
                   const std::function<void()>& beforeStart) {
    return runToolWith(tool, std::move(command), folder, streams, extraArguments, 0, 0, beforeStart);
}

ToolRun runTool(const std::string& tool, const std::string& folder, Streams streams,
                const std::vector<std::string>& extraArguments, std::uint64_t addressSpaceLimit,
                std::uint64_t fileSizeLimit, const std::function<void()>& beforeStart) {
    return runToolWith(tool, toolCommand(tool), folder, streams, extraArguments, addressSpaceLimit, fileSizeLimit,
                       beforeStart);
}

Pipe::Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
        read = fds[0];
        write = fds[1];
    }
}

Pipe::~Pipe() {
    closeRead();
    closeWrite();
}

void Pipe::closeRead() {
    if (read >= 0) close(read);
    read = -1;
}

void Pipe::closeWrite() {
    if (write >= 0) close(write);
    write = -1;
}

int finish(int child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
}

ToolCopy::ToolCopy(const std::string& tool) : command_(toolCommand(tool)) {
    if (!isNativeTool(tool)) return;
    const fs::path built = builtProgram(tool);
    program_ = (fs::path(copies_.path()) / built.filename()).string();
    fs::copy_file(built, program_);
    fs::permissions(copies_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    for (std::string& word : command_) {
        if (word == built.string()) word = program_;
    }
}

std::string ToolCopy::unreachableBy(unsigned uid, unsigned gid, const std::string& folder) const {
    std::vector<std::string> paths = {folder};
    if (!program_.empty()) paths.push_back(program_);
    // A child takes the user's identity and tries each path: its exit code
    // is the number of the first one it cannot reach.
    const pid_t child = fork();
    if (child < 0) return "anything (no process to try with)";
    if (child == 0) {
        if (setgid(gid) != 0 || setuid(uid) != 0) _exit(100);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (access(paths[i].c_str(), X_OK) != 0) _exit(static_cast<int>(i + 1));
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) return "";
    if (code >= 1 && static_cast<std::size_t>(code) <= paths.size()) return paths[static_cast<std::size_t>(code - 1)];
    return "anything (it cannot take that identity)";
}

std::string withSlashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string sideName(const std::string& model, const std::string& extension) {
    return model.substr(0, model.size() - 3) + extension;
}

std::vector<std::string> sortedPasses(const std::string& output, const std::string& passStart) {
    std::vector<std::string> passes;
    std::istringstream lines(output);
    std::string line;
    bool started = false;
    while (std::getline(lines, line)) {
        if (line.rfind(passStart, 0) == 0 || !started) {
            passes.emplace_back();
            started = true;
        }
        passes.back() += line + "\n";
    }
    std::sort(passes.begin(), passes.end());
    return passes;
}

bool runsUnderEmulator(const std::string& tool) {
    return isNativeTool(tool) && !std::string(MD3TOOLS_LAUNCHER).empty();
}

std::string shellCommandFor(const std::string& program) {
    const std::string launcher = MD3TOOLS_LAUNCHER;
    return (launcher.empty() ? "" : launcher + " ") + "'" + program + "'";
}

}  // namespace md3test
