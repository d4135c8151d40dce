/*
 * Turns counts and measures into text: the standard library makes the digits, and the code here
 * adds commas, picks the noun or rounds to scale.
 */
#include "sideview/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "md3/float_text.h"

namespace sideview {

void appendInt(std::string& out, long long value) {
    char text[24];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    out.append(text, end.ptr);
}

std::string grouped(std::size_t value) {
    std::string digits = std::to_string(value);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567,
    // then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string plural(std::size_t count, const char* one, const char* many) {
    return grouped(count) + " " + (count == 1 ? one : many);
}

// Not a finite value: as the bounds file's reader prints it.
std::string atScale(float value, double size) {
    if (!std::isfinite(value)) return md3::formatFloat(value);
    const double resolution = (size > 0 && std::isfinite(size) ? size : 1.0) / 1000;
    if (std::abs(static_cast<double>(value)) < resolution) return "0";
    // Size 64 gives 0.064, whose -log10 is about 1.19, so two decimals; the 1e-6 stops rounding
    // error at an exact power of ten from adding another.
    const int decimals = std::min(9, std::max(0, static_cast<int>(std::ceil(-std::log10(resolution) - 1e-6))));
    char text[64];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, decimals);
    std::string shown(text, end.ptr);
    // Without a point, trailing zeros count: 100 must stay 100.
    if (shown.find('.') != std::string::npos) {
        while (shown.back() == '0') shown.pop_back();
        if (shown.back() == '.') shown.pop_back();
    }
    // Left when the limit of nine decimals rounds a tiny negative value away.
    if (shown == "-0") shown = "0";
    return shown;
}

}  // namespace sideview
