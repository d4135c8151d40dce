#include "platform/console.h"

#include <windows.h>

#include <cstdio>

namespace platform {
namespace {

// Through the C library, whose text mode ends each line with CR LF as a
// Windows console program's lines end. A stream that refuses a line (a
// closed pipe) keeps no error from it: the next line is tried afresh.
void printLine(std::FILE* stream, const std::string& line) {
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    std::fwrite(whole.data(), 1, whole.size(), stream);
    std::fflush(stream);
    std::clearerr(stream);
}

}  // namespace

// A Windows program's files never take the place of a standard handle, and a
// write to a closed pipe fails without ending it: nothing to prepare.
void prepareStandardStreams() {}

void printOut(const std::string& line) { printLine(stdout, line); }

void printErr(const std::string& line) { printLine(stderr, line); }

bool errIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void showProgress(const std::string& text) {
    // A console window draws no escape sequences everywhere: the text is
    // followed by as many spaces as the last one was longer.
    static std::size_t shown = 0;
    std::string line = "\r" + text;
    if (text.size() < shown) line.append(shown - text.size(), ' ').append("\r" + text);
    shown = text.size();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
