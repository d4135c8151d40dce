// How long a test waits, at most, for one thing that must come: a tool's
// end, a browser's answer, a file that a process makes. Every wait ends as
// soon as its thing comes, however slow the machine; the limit only ends a
// wait for a process that hangs, so it is no measure of speed and is set far
// above what any wait takes on a busy machine.
//
// It follows the time CTest gives the test (MD3TOOLS_TEST_TIMEOUT, in
// seconds, which tests/CMakeLists.txt sets to the test's TIMEOUT): three
// quarters of it, so that a wait that hangs fails with the test's own message
// before CTest ends the test. A test binary started by hand has no such
// setting and waits ten minutes.
#pragma once

#include <chrono>

namespace md3test {

std::chrono::milliseconds waitLimit();

// Now plus waitLimit().
std::chrono::steady_clock::time_point waitDeadline();

// waitLimit() in whole seconds, at least one (for a command such as timeout).
long waitLimitSeconds();

}  // namespace md3test
