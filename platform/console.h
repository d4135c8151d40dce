// Console lines. Every line ends with a line end and is flushed at once;
// standard output is flushed before anything goes to standard error, so with
// both streams on one console the lines stand in the order they were made.
#pragma once

#include <string>

namespace platform {

void printOut(const std::string& line);
void printErr(const std::string& line);

}  // namespace platform
