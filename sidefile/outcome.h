// What one tool's work on one model comes to, its verdict: the side file it
// leaves beside the model (its name and every byte of it) or none, and, for a
// model it refuses, its own words and the reason in plain words.
//
// Each tool works a model out into an Outcome without touching the console or
// the disk (extentgen::boundsOutcome, attachgen::tagOutcome); the tool then
// carries it out, printing its own lines from it (extentgen::carryOut,
// attachgen::carryOut), and sidecheck compares it with what is on disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sidefile {

// What a tool does with the side file of a model.
enum class SideFileAction {
    None,               // touches none: the model is refused before any side file is made
    Write,              // replaces the side file whole with `bytes` and reports success
    WriteEmptyAndFail,  // replaces it with an empty file and reports a failure (attachgen,
                        // for a model whose tags are not there)
};

// A tool's own words for a model it refuses: its failure line, which may name
// the model in it ("Invalid file format (Version not 15):NAME!"), so that a
// report can put the name in as it prints names.
struct Words {
    std::string before;  // the line, or the part of it before the model's name
    std::string after;   // the part after the name
    bool named = false;  // the line names the model

    // The words with the model's name `name` in them.
    std::string with(const std::string& name) const { return named ? before + name + after : before; }
    bool empty() const { return before.empty() && !named; }
};

struct Outcome {
    SideFileAction action = SideFileAction::None;
    // The side file, for an action other than None: its name beside the
    // model and its whole content (none for WriteEmptyAndFail). A tool that
    // names a side file it then leaves alone (attachgen, for a negative tag
    // offset) keeps its name with the action None.
    std::string sideFile;
    std::vector<unsigned char> bytes;
    // Why this tool gives the model no whole side file, in the tool's own
    // words; empty for Write.
    Words refusal;
    // The same in plain words, from what reading the model found ("the file
    // is empty", "version 14, not 15"). Reports add it to the tool's words;
    // the tool itself never prints it.
    std::string reason;

    // The tool refuses the model: the game gets no side file from it.
    bool refused() const { return action != SideFileAction::Write; }
    // A side file is made for it, whole or empty.
    bool makesSideFile() const { return action != SideFileAction::None; }
};

// Where a tool carries an outcome out: its two console streams, a line at a
// time, and its side file. The program's print and write (platform); a
// test's keep what they are given.
struct ToolOutput {
    std::function<void(const std::string& line)> out;
    std::function<void(const std::string& line)> err;
    // Replaces the side file `path` whole with `bytes`, calling `opened`
    // once it is open, before any byte goes out. True when the side file
    // holds every byte.
    std::function<bool(const std::string& path, const std::vector<unsigned char>& bytes,
                       const std::function<void()>& opened)>
        write;
};

}  // namespace sidefile
