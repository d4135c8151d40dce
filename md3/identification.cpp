#include "md3/identification.h"

namespace md3 {

bool isIdentified(const Md3Header& header) {
    for (int i = 0; i < 4; ++i) {
        if (header.magic[i] != kMagic[i]) return false;
    }
    return header.version == kVersion;
}

}  // namespace md3
