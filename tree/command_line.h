// The command line of the programs that work on folders of models (sidecheck,
// sideview): the options they share, -r / --recursive, -h / --help and
// --version, "--"
// after which every word is a path, the folders to work on, and the options
// of each program's own.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tree {

// An option of a program's own: its names ("-o", "--output"), the first the
// one it is known by, and what value follows it, in words ("a file name";
// none for an option without one).
struct OwnOption {
    std::vector<std::string> names;
    std::string value;
};

struct CommandLine {
    bool help = false;
    bool version = false;  // --version
    bool recursive = false;
    std::vector<std::string> paths;
    // The program's own options given, by their first name, with their value
    // ("" for one without).
    std::map<std::string, std::string> own;
};

// Reads `arguments` (the program's name first, as main gets them). False,
// with `error` saying why ("unknown option --quiet", "-o needs a file name",
// "-o given twice"), when they are wrong.
bool readCommandLine(const std::vector<std::string>& arguments, const std::vector<OwnOption>& options,
                     CommandLine& line, std::string& error);

}  // namespace tree
