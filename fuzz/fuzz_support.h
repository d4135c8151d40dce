// What every fuzz target shares: a folder of its own for the model, and the
// way a broken rule is reported. The rules themselves are the test support's
// (testsupport/tool_checks.h), which works outcomes out without printing.
#pragma once

#include <string>
#include <vector>

#include "testsupport/tool_checks.h"

namespace md3fuzz {

// A fresh folder for this process, removed with its files when the process
// ends normally.
const std::string& workFolder();

// Prints the faults, if any, and aborts, so that libFuzzer keeps the input as
// a finding.
void failOn(const std::vector<std::string>& faults);

}  // namespace md3fuzz
