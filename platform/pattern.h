// Wildcard matching of a whole name against a pattern of '*' (any run of
// characters) and '?' (any one character), ignoring ASCII letter case, the
// way the directory search of the tools' home system matches names. Names
// and patterns are UTF-8: '?' takes one character whatever its length in
// bytes, and a run that '*' takes always ends between two characters.
#pragma once

#include <string>

namespace platform {

bool matchesPattern(const std::string& name, const std::string& pattern);

}  // namespace platform
