#include "platform/arguments.h"

#include "platform/windows/wide_names.h"

// The C runtime's own splitting of the wide-character command line, the one
// that made main's arguments from the command line in the code page.
// msvcrt.dll has it on every Windows; the headers do not declare it. The
// last argument points at the start-up information, one int: the mode of
// the new handler.
extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** environment, int expandWildcards,
                                      int* startupInfo);

namespace platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    int newHandlerMode = 0;
    // Wildcards stay as they were typed, as they do in main's arguments.
    if (__wgetmainargs(&count, &wide, &environment, 0, &newHandlerMode) < 0 || wide == nullptr || count != argc) {
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8Name(wide[i]));
    return arguments;
}

std::string currentFolder() {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return std::string();
    std::wstring path(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, &path[0]);
    if (length == 0 || length >= needed) return std::string();
    path.resize(length);
    return utf8Name(path.c_str());
}

}  // namespace platform
