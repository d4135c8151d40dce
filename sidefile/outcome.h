// What one tool's work on one model comes to: the console lines it prints,
// in order, each with its stream, and the side file it leaves beside the
// model (its name and every byte of it) or none.
//
// Each tool works a model out into an Outcome without touching the console or
// the disk (extentgen: boundsOutcome, attachgen: tagOutcome). The tool's main
// then carries it out (platform/side_file_output.h); sidecheck compares it
// with what is on disk.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sidefile {

enum class Stream { Out, Err };

struct Line {
    Stream stream = Stream::Out;
    std::string text;
};

// A line for standard output, and one for standard error.
inline Line outLine(std::string text) { return {Stream::Out, std::move(text)}; }
inline Line errLine(std::string text) { return {Stream::Err, std::move(text)}; }

// Whether an outcome is worked out with the console lines that report it: a
// tool prints them; a check of side files needs only the side file and the
// refusal, and is spared the making of lines (a bounds file's trace above
// all) that nobody reads.
enum class Console { Lines, NoLines };

// What a tool does with the side file of a model.
enum class SideFileAction {
    None,               // touches none: the model is refused before any side file is made
    Write,              // replaces the side file whole with `bytes` and reports success
    WriteEmptyAndFail,  // replaces it with an empty file and reports a failure (attachgen,
                        // for a model whose tags are not there)
};

struct Outcome {
    // Printed first, in order. These lines, `trace`, `written` and
    // `notWritten` are left empty for Console::NoLines.
    std::vector<Line> lines;

    SideFileAction action = SideFileAction::None;
    // The side file, for an action other than None: its name beside the
    // model, its whole content (none for WriteEmptyAndFail), and the lines
    // printed once it is open, before its bytes go out.
    std::string sideFile;
    std::vector<unsigned char> bytes;
    std::vector<Line> trace;
    // The line that ends the report: `written` once the side file of Write
    // holds every byte; `notWritten` otherwise, and alone when the side file
    // cannot be opened.
    Line written;
    Line notWritten;

    // Why this tool gives the model no whole side file, in the tool's own
    // words (its failure line, a name in it as reports print it: see
    // quoted_name.h); empty for Write.
    std::string refusal;
    // The same in plain words, from what reading the model found ("the file
    // is empty", "version 14, not 15"). Reports add it to the tool's words;
    // the tool itself never prints it.
    std::string reason;

    // The tool refuses the model: the game gets no side file from it.
    bool refused() const { return action != SideFileAction::Write; }
    // A side file is made for it, whole or empty.
    bool makesSideFile() const { return action != SideFileAction::None; }
};

}  // namespace sidefile
