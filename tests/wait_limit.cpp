/*
 * Turns the test's time setting into one limit, from which the deadline and the whole-second form
 * are both derived; the environment is read anew at each call.
 */
#include "tests/wait_limit.h"

#include <algorithm>
#include <cstdlib>

namespace md3test {

std::chrono::milliseconds waitLimit() {
    long seconds = 10 * 60;
    const char* setting = std::getenv("MD3TOOLS_TEST_TIMEOUT");
    if (setting != nullptr && *setting != '\0') {
        char* end = nullptr;
        const long given = std::strtol(setting, &end, 10);
        // At most a year, so that the arithmetic below cannot overflow.
        if (end != setting && *end == '\0' && given > 0) seconds = std::min(given, 366L * 24 * 60 * 60) * 3 / 4;
    }
    // A setting of 1 gives 1 * 3 / 4 = 0 in whole numbers, which would end a wait at once.
    return std::chrono::seconds(seconds > 0 ? seconds : 1);
}

std::chrono::steady_clock::time_point waitDeadline() { return std::chrono::steady_clock::now() + waitLimit(); }

long waitLimitSeconds() {
    const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(waitLimit()).count());
    return seconds > 0 ? seconds : 1;
}

}  // namespace md3test
