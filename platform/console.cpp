// The part of console lines that is the same on every system: printing and
// holding them. The system's side writes them (platform/console_lines.h).
#include "platform/console.h"

#include <vector>

#include "platform/console_lines.h"

namespace platform {
namespace {

// The most a thread holds before it hands its lines over.
constexpr std::size_t kHeldLimit = 64 * 1024;

// The lines a thread holds: their text, one run after another, and where
// each run ends and which stream it is for. Both keep their memory from model
// to model, so holding costs no allocation per line.
struct HeldLines {
    struct Run {
        ConsoleStream stream;
        std::size_t end;
    };
    std::string text;
    std::vector<Run> runs;

    // A thread that ends, the program's main one too, leaves no line behind.
    ~HeldLines() { flush(); }
    void flush() {
        std::size_t start = 0;
        for (const Run& run : runs) {
            writeLines(run.stream, text.data() + start, run.end - start);
            start = run.end;
        }
        text.clear();
        runs.clear();
    }
};

HeldLines& held() {
    thread_local HeldLines lines;
    return lines;
}

void hold(ConsoleStream stream, const std::string& line) {
    HeldLines& lines = held();
    if (lines.text.size() + line.size() + 1 > kHeldLimit) flushLines();
    lines.text.append(line).push_back('\n');
    if (lines.runs.empty() || lines.runs.back().stream != stream) {
        lines.runs.push_back({stream, lines.text.size()});
    } else {
        lines.runs.back().end = lines.text.size();
    }
}

// One write for the text and its line end, the held lines first. Each thread
// keeps its buffer from line to line, so printing costs no allocation per
// line.
void print(ConsoleStream stream, const std::string& line) {
    flushLines();
    thread_local std::string whole;
    whole.assign(line).push_back('\n');
    writeLines(stream, whole.data(), whole.size());
}

}  // namespace

void printOut(const std::string& line) { print(ConsoleStream::Out, line); }

void printErr(const std::string& line) { print(ConsoleStream::Err, line); }

void holdOut(const std::string& line) { hold(ConsoleStream::Out, line); }

void holdErr(const std::string& line) { hold(ConsoleStream::Err, line); }

void flushLines() { held().flush(); }

}  // namespace platform
