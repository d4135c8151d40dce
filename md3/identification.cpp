/*
 * Tells a model by its magic and version, and words the reason for a refusal; an empty reason from
 * notAModel leaves the caller to find another cause.
 */
#include "md3/identification.h"

#include <cstring>

namespace md3 {

bool isIdentified(const Md3Header& header) {
    for (int i = 0; i < 4; ++i) {
        if (header.magic[i] != kMagic[i]) return false;
    }
    return header.version == kVersion;
}

std::string notAModel(ByteSource& bytes) {
    char magic[sizeof kMagic];
    if (!bytes.readAt(0, magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) == 0) return std::string();
    return "not an MD3 model (no IDP3 at its start)";
}

std::string noHeaderReason(ByteSource& bytes) {
    if (bytes.size() == 0) return "the file is empty";
    std::string reason = notAModel(bytes);
    // Reached when the magic is right or cannot be read whole: a 3-byte file gives "(3 of 108
    // bytes)".
    if (reason.empty()) {
        reason = "the file is shorter than an MD3 header (" + std::to_string(bytes.size()) + " of " +
                 std::to_string(kHeaderSize) + " bytes)";
    }
    return reason;
}

}  // namespace md3
