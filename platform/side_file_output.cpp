#include "platform/side_file_output.h"

#include "platform/console.h"
#include "platform/files.h"

namespace platform {
namespace {

void print(const sidefile::Line& line) {
    if (line.stream == sidefile::Stream::Out) {
        printOut(line.text);
    } else {
        printErr(line.text);
    }
}

}  // namespace

SideFileWrite writeSideFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* failure,
                            const std::function<void()>& opened) {
    OutputFile out;
    if (!out.open(path)) {
        if (failure != nullptr) *failure = out.failure();
        return SideFileWrite::NotOpened;
    }
    if (opened) opened();
    if (out.write(bytes.data(), bytes.size()) && out.close()) return SideFileWrite::Written;
    if (failure != nullptr) *failure = out.failure();
    return SideFileWrite::Failed;
}

bool carryOut(const sidefile::Outcome& outcome) {
    for (const sidefile::Line& line : outcome.lines) print(line);
    if (!outcome.makesSideFile()) return true;
    const SideFileWrite result = writeSideFile(outcome.sideFile, outcome.bytes, nullptr, [&outcome] {
        for (const sidefile::Line& line : outcome.trace) print(line);
    });
    const bool whole = result == SideFileWrite::Written && outcome.action == sidefile::SideFileAction::Write;
    print(whole ? outcome.written : outcome.notWritten);
    return result == SideFileWrite::Written;
}

}  // namespace platform
