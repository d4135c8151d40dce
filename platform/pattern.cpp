#include "platform/pattern.h"

#include <cstddef>

#include "platform/unicode.h"

namespace platform {
namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool matchesPattern(const std::string& name, const std::string& pattern) {
    // Iterative matcher with one backtrack point for the last '*': linear in
    // practice and never recursive, whatever the name holds. Other bytes of
    // the pattern match byte for byte, which matches a character of several
    // bytes as a whole.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += characterLength(name, n);
        } else if (p < pattern.size() && fold(pattern[p]) == fold(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            // The '*' takes one more character and the rest is tried again.
            p = starP + 1;
            starN += characterLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace platform
