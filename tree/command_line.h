// The command line of the programs that work on folders of models (sidecheck,
// sideview): one table of options per program, which both reads the
// arguments and prints the options part of --help, so that the two cannot
// drift apart. Options are read as people type them:
//   -j 2, -j2, --jobs 2, --jobs=2   an option's value, beside it or after it
//   -rq                             short options bundled (the last of a
//                                   bundle may take a value: -rj2, -rj 2)
//   --                              every word after it is a path
//   -                               a path (standard input, for a program
//                                   that reads one)
// Every other word is a path. A long name is taken whole, never abbreviated.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tree {

// One option of a program.
struct Option {
    char letter;        // its short name (-j), or 0 for none
    const char* name;   // its long name (--jobs), or null for none
    const char* value;  // the value's name in the help ("N"), or null for an option without one
    const char* needs;  // the value in words for a message ("a number"), or null
    const char* help;   // what it does, in words that --help wraps to its width
};

// The key an option is known by in a CommandLine: its long name, or else its
// letter ("jobs", "0").
std::string keyOf(const Option& option);

struct CommandLine {
    std::vector<std::string> paths;
    // Each option given, by its key: how many times, and the value of one
    // that takes a value.
    std::map<std::string, int> times;
    std::map<std::string, std::string> values;

    bool has(const std::string& key) const { return times.count(key) != 0; }
    int count(const std::string& key) const;
    // The option's value; empty when it was not given.
    std::string value(const std::string& key) const;
};

// Reads `arguments` (the program's name first, as main gets them) by
// `options`. False, with `error` saying why ("unknown option --quiet", "-o
// needs a file name", "-o given twice", "--update takes no value"), when
// they are wrong.
bool readCommandLine(const std::vector<std::string>& arguments, const std::vector<Option>& options, CommandLine& line,
                     std::string& error);

// The options part of --help: a line or more per option, its names and
// value ("  -j, --jobs N") then its help, wrapped to 79 columns.
std::vector<std::string> optionLines(const std::vector<Option>& options);

}  // namespace tree
