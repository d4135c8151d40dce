// Fuzz target: the bounds tool's loader and bounds file writer on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string model(reinterpret_cast<const char*>(data), size);
    md3fuzz::failOn(md3test::checkBoundsTool(model).faults);
    return 0;
}
