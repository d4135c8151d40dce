// The system's side of console lines (platform/posix, platform/windows), for
// platform/console.cpp, which prints and holds them.
#pragma once

#include <cstddef>

namespace platform {

enum class ConsoleStream { Out, Err };

// Hands `size` bytes of whole lines, each ending with '\n', to `stream` at
// once: one write where the system lets it.
void writeLines(ConsoleStream stream, const char* lines, std::size_t size);

}  // namespace platform
