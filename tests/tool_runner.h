// Runs a tool the way a user would, in a folder of its own, and captures what
// it prints. The tool is started in a new session, without a controlling
// terminal, so a key wait ends at once.
//
// The command that starts each tool comes from a setting
// (EXTENTGEN_COMMAND, ATTACHGEN_COMMAND: words separated by spaces) and
// defaults to the tool built with the tests, so the same cases can run against
// another build of the tools, such as a Windows build under an emulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace md3test {

// A fresh, empty folder, removed with everything in it when destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names in the folder, sorted.
    std::vector<std::string> list() const;

private:
    std::string path_;
};

struct ToolRun {
    bool exited = false;  // ended by itself rather than by a signal or the timeout
    int exitCode = -1;
    std::string out;      // standard output (everything, when merged)
    std::string err;      // standard error (empty when merged)
};

enum class Streams { Separate, Merged };

// The words of the command that starts `tool` ("extentgen" or "attachgen").
std::vector<std::string> toolCommand(const std::string& tool);
// True when the command is the default one: the tool built with the tests.
bool isNativeTool(const std::string& tool);

// `addressSpaceLimit` (bytes, 0 for none) caps the tool's address space, so a
// tool that reserves memory out of proportion to its input fails the run.
ToolRun runTool(const std::string& tool, const std::string& folder, Streams streams = Streams::Separate,
                const std::vector<std::string>& extraArguments = {}, std::uint64_t addressSpaceLimit = 0);

// Splits console output into passes, one per "File Found" line, each pass
// holding its lines; the order of passes follows the directory search, so
// tests compare them sorted. Lines before the first pass form pass 0 when
// there are any.
std::vector<std::string> sortedPasses(const std::string& output, const std::string& passStart);

}  // namespace md3test
