#include "platform/arguments.h"

#include "md3tools/version.h"
#include "platform/console.h"

namespace platform {

void printVersion(const char* program) { printOut(std::string(program) + " " + md3tools::kVersion); }

bool answeredHelpOrVersion(int argc, char** argv, const char* program, const std::vector<const char*>& help) {
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    if (arguments.size() != 2) return false;
    if (arguments[1] == "--help") {
        for (const char* line : help) printOut(line);
        return true;
    }
    if (arguments[1] == "--version") {
        printVersion(program);
        return true;
    }
    return false;
}

}  // namespace platform
