#include "md3/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace md3 {

namespace {

// A value that is a whole number of 64ths from -512 to 512, as every
// coordinate of a box is (a vertex's int16 over 64), in printf's "%g" digits
// without the general conversion: it has at most six decimals, and is shown
// with 6 significant digits less those of its whole part (3 for 100 to 512,
// 7 below 0.1), rounded half to even as printf rounds an exact value, and
// without trailing zeros. Rounding never carries into the whole part: no
// fraction of 64ths is within half a thousandth of 1. False for any other
// value.
bool putSixtyFourths(char*& at, float value) {
    const float scaled = value * 64.0f;  // exact: a power of two
    if (!(scaled >= -32768.0f && scaled <= 32768.0f)) return false;
    const auto sixtyFourths = static_cast<std::int32_t>(scaled);
    if (static_cast<float>(sixtyFourths) != scaled) return false;
    char* out = at;
    if (std::signbit(value)) *out++ = '-';
    const std::uint32_t magnitude = static_cast<std::uint32_t>(sixtyFourths < 0 ? -sixtyFourths : sixtyFourths);
    const std::uint32_t whole = magnitude >> 6;
    std::uint32_t millionths = (magnitude & 63) * 15625;  // 1/64 = 0.015625
    const int decimals = whole >= 100 ? 3 : whole >= 10 ? 4 : whole >= 1 ? 5 : 6;
    const int kept = decimals;
    if (decimals < 6) {
        const std::uint32_t unit = decimals == 3 ? 1000 : decimals == 4 ? 100 : 10;
        const std::uint32_t rest = millionths % unit, up = millionths / unit;
        millionths = up + (rest > unit / 2 || (rest == unit / 2 && (up & 1) != 0) ? 1 : 0);
    }
    out = std::to_chars(out, out + 3, whole).ptr;
    if (millionths != 0) {
        char digits[6];
        for (int i = kept - 1; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + millionths % 10);
            millionths /= 10;
        }
        int shown = kept;
        while (digits[shown - 1] == '0') --shown;
        *out++ = '.';
        std::memcpy(out, digits, static_cast<std::size_t>(shown));
        out += shown;
    }
    at = out;
    return true;
}

}  // namespace

// std::to_chars, which the language defines to give printf's digits, gives
// them for every finite value and is several times faster than snprintf (it
// showed in the profile of a run over a folder of models); a box's
// coordinates, which are 64ths, take a shorter way still (putSixtyFourths).
char* putFloat(char* at, float value) {
    if (putSixtyFourths(at, value)) return at;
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
