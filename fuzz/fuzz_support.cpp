#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/console.h"

namespace md3fuzz {
namespace {

class RecordingConsole : public ConsoleCapture {
public:
    void start() override {
        lines_ = ConsoleLines();
        recording_ = true;
    }
    ConsoleLines stop() override {
        recording_ = false;
        return std::move(lines_);
    }
    void record(std::vector<std::string> ConsoleLines::*stream, const std::string& line) {
        if (recording_) (lines_.*stream).push_back(line);
    }

private:
    bool recording_ = false;
    ConsoleLines lines_;
};

RecordingConsole& console() {
    static RecordingConsole instance;
    return instance;
}

std::string makeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/md3fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(workFolder(), ignored);
}

}  // namespace

const std::string& workFolder() {
    static const std::string folder = makeFolder();
    static const bool cleanup = std::atexit(removeFolder) == 0;
    (void)cleanup;
    return folder;
}

ConsoleCapture& recordingConsole() { return console(); }

void failOn(const std::vector<std::string>& faults) {
    if (faults.empty()) return;
    for (const std::string& fault : faults) std::fprintf(stderr, "broken rule: %s\n", fault.c_str());
    removeFolder();  // abort() skips the handler registered for a normal exit
    std::abort();
}

}  // namespace md3fuzz

// These take the place of platform/console.cpp in the fuzz targets. An object
// file's definitions win over a static library's, so the linker never pulls
// the printing versions out of the platform library (if it ever had to, the
// link would fail on the duplicate, not print silently).
namespace platform {

void printOut(const std::string& line) { md3fuzz::console().record(&md3fuzz::ConsoleLines::out, line); }
void printErr(const std::string& line) { md3fuzz::console().record(&md3fuzz::ConsoleLines::err, line); }

}  // namespace platform
