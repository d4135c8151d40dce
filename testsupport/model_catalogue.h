// Named model files for the robustness tests and the fuzzers' seed corpus:
// well-formed models of every shape the builder makes, and crafted headers of
// the kinds that break careless readers (counts near 2^31, surface chains that
// loop or run backwards, surfaces sharing one large block, offsets that wrap
// in 32 bits).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace md3test {

struct NamedModel {
    std::string name;  // a file name ending in ".md3"
    std::string bytes;
};

// Models both tools read to the end (a few with odd but legal corners:
// negative counts, names without a NUL, tags stored elsewhere).
std::vector<NamedModel> wellFormedModels();

// Files the bounds tool refuses at the header: too short to hold one, or not
// "IDP3" version 15. The tag tool still reads those of 108 bytes or more.
std::vector<NamedModel> unidentifiedModels();

// Crafted headers the bounds tool must reject as truncated or corrupt without
// reserving memory out of proportion to the file. `sharedBlockBytes` sizes the
// block that many surfaces claim at once; the file holding it is about twice
// as large.
std::vector<NamedModel> hostileModels(std::size_t sharedBlockBytes);

}  // namespace md3test
