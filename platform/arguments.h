// The program's command-line arguments as UTF-8 strings, like every other
// string of the tools.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments that main received, the program's name first. On Windows,
// main's own are in the system's code page, which spells only the names of
// one language; there they are taken again from the command line as the
// program was given it, split as main's are.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// The one answer of every program to --version: "PROGRAM VERSION" on
// standard output.
void printVersion(const char* program);

// For the two tools, which ignore their arguments but for one given alone:
// prints `help` for "--help" or the version (printVersion) for "--version" on
// standard output and returns true; false, having printed nothing, for any
// other arguments.
bool answeredHelpOrVersion(int argc, char** argv, const char* program, const std::vector<const char*>& help);

}  // namespace platform
