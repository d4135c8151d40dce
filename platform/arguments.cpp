/*
 * Answers a lone --help or --version on standard output, and otherwise hands back, unprinted, the
 * line saying that the arguments are ignored.
 */
#include "platform/arguments.h"

#include "md3tools/version.h"
#include "platform/console.h"
#include "platform/quoted_name.h"

namespace platform {

void printVersion(const char* program) { printOut(std::string(program) + " " + md3tools::kVersion); }

bool answeredHelpOrVersion(int argc, char** argv, const char* program, const std::vector<const char*>& help,
                           std::string& ignored) {
    ignored.clear();
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    if (arguments.size() == 2 && arguments[1] == "--help") {
        for (const char* line : help) printOut(line);
        return true;
    }
    if (arguments.size() == 2 && arguments[1] == "--version") {
        printVersion(program);
        return true;
    }
    // A request with company lands here too: "--help x" makes three arguments with the program's
    // name, so no help is printed and the line is made.
    if (arguments.size() > 1) {
        const std::string folder = currentFolder();
        ignored = std::string(program) + " takes no arguments: it works on the models of the current folder" +
                  (folder.empty() ? std::string() : ", " + quotedName(folder));
    }
    return false;
}

}  // namespace platform
