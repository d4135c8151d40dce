#include "platform/console.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/console_lines.h"
#include "platform/unicode.h"
#include "platform/windows/system_reason.h"

namespace platform {
namespace {

// A console window shows text in UTF-16, as Explorer shows names: lines of
// other characters are handed to it as such, since bytes would be read in the
// console's code page, which spells only the names of one language. False,
// with nothing written, when `stream` is no console (a file or a pipe).
bool writeToConsole(std::FILE* stream, const char* lines, std::size_t size) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
    // Each line on its own, its line end as the console's.
    std::u16string text;
    for (std::size_t start = 0; start < size;) {
        std::size_t end = start;
        while (end < size && lines[end] != '\n') ++end;
        text += utf16ForDisplay(std::string(lines + start, end - start));
        text += u"\r\n";
        start = end + 1;
    }
    const auto* units = reinterpret_cast<const wchar_t*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        DWORD put = 0;
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(left, 1 << 14));
        if (!WriteConsoleW(handle, units, piece, &put, nullptr) || put == 0) break;
        units += put;
        left -= put;
    }
    return true;
}

}  // namespace

// A Windows program's files never take the place of a standard handle, and a
// write to a closed pipe fails without ending it: nothing to prepare.
void prepareStandardStreams() {}

// Lines of other characters than ASCII go to a console window as UTF-16
// (writeToConsole); all others through the C library, whose text mode ends
// each line with CR LF as a Windows console program's lines end: UTF-8 (a
// line of ASCII characters is the same in any code page). The bytes go as
// they are, but for an unpaired surrogate of a name, which UTF-8 has no form
// for: it goes as U+FFFD. A stream that refuses lines (a closed pipe) keeps
// no error from them: the next lines are tried afresh.
void writeLines(ConsoleStream stream, const char* lines, std::size_t size) {
    std::FILE* file = stream == ConsoleStream::Out ? stdout : stderr;
    const bool ascii = std::all_of(lines, lines + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && writeToConsole(file, lines, size)) return;
    if (ascii) {
        std::fwrite(lines, 1, size, file);
    } else {
        std::string text(lines, size);
        replaceSurrogateForms(text);
        std::fwrite(text.data(), 1, text.size(), file);
    }
    std::fflush(file);
    std::clearerr(file);
}

bool writeOut(const void* bytes, std::size_t size, std::string& why) {
    flushLines();
    // Straight to the handle, past the C library's text mode, which would
    // turn every line end into CR LF; what the library still holds goes
    // first.
    std::fflush(stdout);
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        why = "there is no standard output";
        return false;
    }
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        // In pieces that a console window takes too.
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 15));
        DWORD put = 0;
        if (!WriteFile(handle, at, piece, &put, nullptr)) {
            why = systemReason(GetLastError());
            return false;
        }
        // A pipe in the old non-waiting mode takes nothing while it is full,
        // and says so in no other way: it is offered the bytes again once
        // its reader has had a moment.
        if (put == 0) Sleep(1);
        at += put;
        size -= put;
    }
    return true;
}

bool errIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void showProgress(const std::string& text) {
    // A console window draws no escape sequences everywhere: the text is
    // followed by as many spaces as the last one was longer.
    // The length shown is one for the process, whichever thread draws.
    flushLines();
    static std::mutex drawing;
    static std::size_t shown = 0;
    const std::lock_guard<std::mutex> hold(drawing);
    std::string line = "\r" + text;
    if (text.size() < shown) line.append(shown - text.size(), ' ').append("\r" + text);
    shown = text.size();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
