// Numbers as the preview page writes them: counts for people to read, and
// measures at the scale of the model they belong to.
#pragma once

#include <cstddef>
#include <string>

namespace sideview {

// A whole number, as digits with a minus sign where it is negative.
void appendInt(std::string& out, long long value);

// 1234567 as "1,234,567".
std::string grouped(std::size_t value);

// A count and what it counts, in the singular or the plural: "1 model",
// "1,131 models".
std::string plural(std::size_t count, const char* one, const char* many);

// A value as an artist reads it, at the scale of what it measures (`size`):
// to the decimal place that shows a thousandth of `size`, a value smaller
// than that as 0, never in exponent notation.
std::string atScale(float value, double size);

}  // namespace sideview
