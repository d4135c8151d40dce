// Console lines. Every line ends with a line end. A printed line is handed to
// the system at once; a held line waits for the next flushLines, which a tool
// calls once it is done with a model, so that the lines of one model cost as
// few writes as keep the two streams in order: one for each run of lines on
// one stream. Either way, with both streams on one console the lines stand in
// the order they were made: whatever else reaches the console (a printed
// line, bytes, a progress line, a key wait) first hands the held lines over.
// Lines are held by the thread that holds them, each thread its own.
// Console output never ends or stops a run: a line that a stream refuses (a
// closed pipe, a full device, a closed stream) is dropped, and a stream that
// is full is waited for, so no line is lost to it.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Called first thing by every tool. Makes sure that the three standard
// streams are open (on the null device where one was closed), so that no
// file the tool opens later can take a standard stream's place and receive
// its lines; and that writing to a closed pipe, or past a limit on the size
// of files, fails instead of ending the process.
void prepareStandardStreams();

void printOut(const std::string& line);
void printErr(const std::string& line);

// Holds a line for standard output or standard error until flushLines. A
// thread never holds more than 64 KiB of lines: beyond that they are handed
// over as they are, in order.
void holdOut(const std::string& line);
void holdErr(const std::string& line);
// Hands the lines this thread holds to the system, in the order they were
// held: one write for each run of lines on one stream.
void flushLines();

// Hands `size` bytes to standard output as they are: no line end is added
// and nothing is converted (on Windows neither line ends nor the console's
// code page). Unlike a line, bytes that the stream refuses are a failure:
// false, with `why` saying what refused them in plain words ("Broken pipe",
// "No space left on device"). A stream that takes part of them, is full (a
// non-blocking pipe whose reader is slow) or is interrupted by a signal is
// written to again until it has them all.
bool writeOut(const void* bytes, std::size_t size, std::string& why);

// True when standard error is a terminal (a console window), where a line
// that shows progress may be drawn and drawn again.
bool errIsTerminal();
// Shows `text` on standard error in place of what showProgress showed last:
// no line end, the line is redrawn. An empty text clears it.
void showProgress(const std::string& text);

}  // namespace platform
