/*
 * Sends a buffer through an OutputFile and turns the stage it reached into a SideFileWrite value,
 * which the second function narrows to a bool.
 */
#include "platform/side_file_output.h"

#include "platform/files.h"

namespace platform {

SideFileWrite writeSideFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* failure,
                            const std::function<void()>& opened) {
    OutputFile out;
    if (!out.open(path)) {
        if (failure != nullptr) *failure = out.failure();
        return SideFileWrite::NotOpened;
    }
    if (opened) opened();
    // Close runs only after a successful write, and its result counts too: Written needs both.
    if (out.write(bytes.data(), bytes.size()) && out.close()) return SideFileWrite::Written;
    if (failure != nullptr) *failure = out.failure();
    return SideFileWrite::Failed;
}

bool wroteSideFile(const std::string& path, const std::vector<unsigned char>& bytes,
                   const std::function<void()>& opened) {
    return writeSideFile(path, bytes, nullptr, opened) == SideFileWrite::Written;
}

}  // namespace platform
