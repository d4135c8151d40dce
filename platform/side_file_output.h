// Carrying out a tool's outcome for one model: its lines on the console and
// its side file on disk, replaced whole. The one way side files are written,
// by the tools and by sidecheck --update alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sidefile/outcome.h"

namespace platform {

enum class SideFileWrite {
    Written,    // the side file holds every byte
    NotOpened,  // it could not be started: the file there is as it was
    Failed,     // a write or the replacement failed: the file there is as it was
};

// Replaces the side file at `path` whole with `bytes` (OutputFile). `opened`,
// when given, is called once the side file is open, before any byte goes out.
// `failure`, when given, gets why it was not written, in plain words.
SideFileWrite writeSideFile(const std::string& path, const std::vector<unsigned char>& bytes,
                            std::string* failure = nullptr, const std::function<void()>& opened = nullptr);

// Prints the outcome's lines on the process's standard streams and writes its
// side file as its action says. A side file that cannot be opened gets its
// failure line alone: no trace. True when there is no side file to write or
// every byte of it was written.
bool carryOut(const sidefile::Outcome& outcome);

}  // namespace platform
