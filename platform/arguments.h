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
// other arguments. Where there are arguments to ignore, `ignored` gets the
// line that says so, which the tool prints first where it reports: "PROGRAM
// takes no arguments: it works on the models of the current folder, PATH"
// (PATH as reports print names); it is left empty where there are none.
bool answeredHelpOrVersion(int argc, char** argv, const char* program, const std::vector<const char*>& help,
                           std::string& ignored);

// The current folder's full path ("" when the system cannot tell it).
std::string currentFolder();

}  // namespace platform
