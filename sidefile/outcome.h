// What one tool's work on one model comes to: the console lines it prints,
// in order, each with its stream, and the side file it leaves beside the
// model (its name and every byte of it) or none.
//
// Each tool works a model out into an Outcome without touching the console or
// the disk (extentgen: boundsOutcome, attachgen: tagOutcome). The tool's main
// then carries it out; sidecheck compares it with what is on disk.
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

struct Outcome {
    // Printed first, in order.
    std::vector<Line> lines;

    // The side file, when the tool leaves one.
    bool leavesSideFile = false;
    std::string sideFile;              // its name, beside the model
    std::vector<unsigned char> bytes;  // its whole content
    // Printed once the side file is open, before its bytes go out.
    std::vector<Line> trace;
    // False when the bytes are what the tool leaves but it reports a failure
    // all the same: the empty tag file of a model whose tags are not there.
    bool whole = true;
    Line written;     // when the side file holds every byte and is whole
    Line notWritten;  // otherwise, and alone when the side file cannot be opened

    // Why this tool gives the model no whole side file, in the tool's own
    // words (its failure line, a name in it as reports print it: see
    // quoted_name.h); empty when it gives one.
    std::string refusal;
    // The same in plain words, from what reading the model found ("the file
    // is empty", "version 14, not 15"). Reports add it to the tool's words;
    // the tool itself never prints it.
    std::string reason;
};

// Prints the outcome's lines on the process's standard streams and writes its
// side file, replacing the one there whole (platform::OutputFile). A side file
// that cannot be opened gets its failure line alone: no trace, and the file
// there stays as it was. True when there is no side file to write or every
// byte of it was written.
bool carryOut(const Outcome& outcome);

}  // namespace sidefile
