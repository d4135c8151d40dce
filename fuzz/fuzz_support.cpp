/*
 * Prints every fault of an input before the single abort, so one crash report names all broken
 * rules.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace md3fuzz {

void failOn(const std::vector<std::string>& faults) {
    if (faults.empty()) return;
    for (const std::string& fault : faults) std::fprintf(stderr, "broken rule: %s\n", fault.c_str());
    std::abort();
}

}  // namespace md3fuzz
