#include "md3/float_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace md3 {

// std::to_chars, which the language defines to give printf's digits, gives
// them for every finite value and is several times faster than snprintf (it
// showed in the profile of a run over a folder of models).
char* putFloat(char* at, float value) {
    const double v = static_cast<double>(value);
    const char* special = nullptr;
    if (std::isnan(v)) special = std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) special = v < 0 ? "-inf" : "inf";
    if (special != nullptr) {
        const std::size_t length = std::strlen(special);
        std::memcpy(at, special, length);
        return at + length;
    }
    return std::to_chars(at, at + kFloatRoom, v, std::chars_format::general, 6).ptr;
}

std::string formatFloat(float value) {
    char text[kFloatRoom];
    return std::string(text, putFloat(text, value));
}

}  // namespace md3
