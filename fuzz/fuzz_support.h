// What every fuzz target shares: the way a broken rule is reported. The rules
// themselves are the test support's (testsupport/tool_checks.h), which works
// outcomes out from the input's bytes in memory, without printing or writing.
#pragma once

#include <string>
#include <vector>

#include "testsupport/tool_checks.h"

namespace md3fuzz {

// Prints the faults, if any, and aborts, so that libFuzzer keeps the input as
// a finding.
void failOn(const std::vector<std::string>& faults);

}  // namespace md3fuzz
