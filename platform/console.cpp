#include "platform/console.h"

#include <cstdio>

namespace platform {

void printOut(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printErr(const std::string& line) {
    std::fflush(stdout);
    // Standard error is unbuffered: the text and its line end are handed over
    // together, as one write instead of two.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
