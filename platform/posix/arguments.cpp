#include "platform/arguments.h"

namespace platform {

// The bytes as given: names are bytes here.
std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace platform
