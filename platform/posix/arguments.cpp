/*
 * Copies the arguments into strings and fetches the working folder, whose buffer doubles from 256
 * bytes up to 1 MiB.
 */
#include "platform/arguments.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

// The bytes as given: names are bytes here.
std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string currentFolder() {
    for (std::size_t size = 256; size <= (1u << 20); size *= 2) {
        std::string path(size, '\0');
        if (getcwd(&path[0], size) != nullptr) {
            path.resize(path.find('\0'));
            return path;
        }
        // Only ERANGE means the buffer was too small.
        if (errno != ERANGE) break;
    }
    return std::string();
}

}  // namespace platform
