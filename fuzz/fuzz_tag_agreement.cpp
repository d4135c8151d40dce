// Fuzz target: for a model whose tags both tools read at the same place, both
// write the same tag records. Every input is first made such a model ("IDP3",
// version 15, the tag offset of the bounds tool's tag block), so each run
// checks the property
// rather than the few inputs that happen to have it; the targets for each
// tool cover the headers they refuse.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string model(reinterpret_cast<const char*>(data), size);
    if (!md3test::makeToolsShareTags(model)) return 0;
    const md3test::ToolResult bounds = md3test::checkBoundsTool(model);
    const md3test::ToolResult tags = md3test::checkTagTool(model);
    std::vector<std::string> faults = bounds.faults;
    faults.insert(faults.end(), tags.faults.begin(), tags.faults.end());
    const std::vector<std::string> disagreements = md3test::checkAgreement(model, bounds, tags);
    faults.insert(faults.end(), disagreements.begin(), disagreements.end());
    md3fuzz::failOn(faults);
    return 0;
}
