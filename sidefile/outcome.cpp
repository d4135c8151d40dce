/*
 * Prints an outcome's lines on the two console streams and, when it leaves a side file, writes
 * that file and reports how it went.
 */
#include "sidefile/outcome.h"

#include "platform/console.h"
#include "platform/files.h"

namespace sidefile {
namespace {

void print(const Line& line) {
    if (line.stream == Stream::Out) {
        platform::printOut(line.text);
    } else {
        platform::printErr(line.text);
    }
}

}  // namespace

bool carryOut(const Outcome& outcome) {
    for (const Line& line : outcome.lines) print(line);
    if (!outcome.leavesSideFile) return true;

    platform::OutputFile out;
    if (!out.open(outcome.sideFile)) {
        print(outcome.notWritten);
        return false;
    }
    for (const Line& line : outcome.trace) print(line);
    // A failed write skips the close here, and a failed close also counts as not written.
    const bool written = out.write(outcome.bytes.data(), outcome.bytes.size()) && out.close();
    print(written && outcome.whole ? outcome.written : outcome.notWritten);
    return written;
}

}  // namespace sidefile
