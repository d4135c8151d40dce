// Fuzz target: the side-file reader on any bytes, as a bounds file and as a
// tag file. It reads the input where libFuzzer put it, a buffer of exactly
// its length, so that any read past the end is seen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/side_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> faults = md3test::checkSideFileReader(data, size);
    if (faults.empty()) return 0;
    for (const std::string& fault : faults) std::fprintf(stderr, "broken rule: %s\n", fault.c_str());
    std::abort();
}
