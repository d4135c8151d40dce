// What every fuzz target shares: a folder of its own for the model and side
// files, a console that keeps the tools' lines in memory, and the way a broken
// rule is reported.
#pragma once

#include <string>
#include <vector>

#include "fuzz/tool_checks.h"

namespace md3fuzz {

// A fresh folder for this process, removed with its files when the process
// ends normally.
const std::string& workFolder();

// The tools' console lines, kept in memory instead of printed: printing every
// trace line would slow each run down for nothing.
ConsoleCapture& recordingConsole();

// Prints the faults, if any, and aborts, so that libFuzzer keeps the input as
// a finding.
void failOn(const std::vector<std::string>& faults);

}  // namespace md3fuzz
