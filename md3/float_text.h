// Numbers of a model as people read them: a float32 as C's "%g" shows it at
// precision 6 ("40.5", "1e-05", "1.23457e+06"), with infinities and NaN
// spelled "inf", "-inf", "nan" and "-nan" on every system. The bounds tool's
// trace prints its records so, and the preview page shows a file's exact
// values so.
#pragma once

#include <cstddef>
#include <string>

namespace md3 {

// Room for one float as formatFloat gives it: at most 13 characters
// ("-1.23457e+38").
constexpr std::size_t kFloatRoom = 16;

// Writes `value` at `at`, which has room for kFloatRoom characters, and
// returns the end.
char* putFloat(char* at, float value);

std::string formatFloat(float value);

}  // namespace md3
