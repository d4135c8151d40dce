// The system's reason for an error, in the words that the tools print, for
// every part of the Windows side.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// The system's text for the error `code` ("Access is denied"), without its
// full stop and line end; "the path is too long" for a name too long.
std::string systemReason(DWORD code);

}  // namespace platform
