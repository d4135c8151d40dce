/*
 * Encodes paths as anchors, numbers repeats within one page and remembers each path's first anchor
 * for lookups.
 */
#include "sideview/anchors.h"

#include "platform/directory_search.h"

namespace sideview {

std::string anchorOf(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string anchor = "m-";
    anchor.reserve(2 + path.size());
    for (const char c : path) {
        // Unsigned, so that the shift gives 0 to 15: byte 0xE9 becomes "~E9".
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            anchor += c;
        } else if (platform::isFolderSeparator(c)) {
            anchor += '/';
        } else {
            anchor += '~';
            anchor += kHex[byte >> 4];
            anchor += kHex[byte & 0xF];
        }
    }
    return anchor;
}

const std::string& Anchors::add(const std::string& path) {
    const std::string anchor = anchorOf(path);
    last_ = anchor;
    // A third add of one path finds the plain anchor and "~~2" used, and takes "~~3".
    for (unsigned long count = 2; !used_.insert(last_).second; ++count) last_ = anchor + "~~" + std::to_string(count);
    // Does nothing for a path already present, so its first anchor stays.
    first_.emplace(path, last_);
    // The next add() overwrites this string: copy it to keep it.
    return last_;
}

const std::string* Anchors::find(const std::string& path) const {
    const auto found = first_.find(path);
    return found == first_.end() ? nullptr : &found->second;
}

}  // namespace sideview
