#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace md3fuzz {
namespace {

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

void failOn(const std::vector<std::string>& faults) {
    if (faults.empty()) return;
    for (const std::string& fault : faults) std::fprintf(stderr, "broken rule: %s\n", fault.c_str());
    removeFolder();  // abort() skips the handler registered for a normal exit
    std::abort();
}

}  // namespace md3fuzz
