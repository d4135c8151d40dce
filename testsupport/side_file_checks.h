// The rules that the side-file reader keeps, whatever bytes it is given. The
// fuzz target applies them to every input it makes; the test suite applies
// them to the side files the tools write and to every input kept in
// fuzz/regressions/.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace md3test {

// Reads `size` bytes at `data` as a bounds file and as a tag file. What the
// reader takes must be exactly the bytes its header and records make again,
// with as many records as the header's counts call for, object names that
// end within their field and a tag file's ofsEnd of 16 + 112 × numOfTags in
// 32 bits; the same bytes one shorter or one longer must be refused. What it
// refuses must come back empty, with a message. Broken rules come back as
// sentences.
std::vector<std::string> checkSideFileReader(const void* data, std::size_t size);

}  // namespace md3test
