// Writing a side file: replaced whole, the one way side files are written, by
// the tools and by sidecheck --update alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// writeSideFile, true when the side file holds every byte.
bool wroteSideFile(const std::string& path, const std::vector<unsigned char>& bytes,
                   const std::function<void()>& opened);

}  // namespace platform
