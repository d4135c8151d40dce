// Names between the tools' UTF-8 strings and the wide-character calls of
// Windows, which take every name that Windows allows (the calls that take
// bytes reach only the names that the system's code page can spell).
#pragma once

#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/unicode.h"

namespace platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows names are 16-bit units");

// The name `name` for a wide-character call. False when `name` is the UTF-8
// form of no name (see utf16FromUtf8); the caller then makes no call, as no
// file can have that name, and none of another name is reached instead.
inline bool wideName(const std::string& name, std::wstring& wide) {
    std::u16string units;
    if (!isNameable(name)) return false;
    if (!utf16FromUtf8(name, units)) return false;
    wide.assign(units.begin(), units.end());
    return true;
}

// A name that a wide-character call delivered, as the tools keep it.
inline std::string utf8Name(const wchar_t* wide) {
    const std::wstring units(wide);
    return utf8FromUtf16(std::u16string(units.begin(), units.end()));
}

}  // namespace platform
