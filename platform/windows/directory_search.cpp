#include "platform/directory_search.h"

#include <windows.h>

#include "platform/windows/wide_names.h"

namespace platform {

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::wstring pattern;
    if (!wideName(joinPath(path, "*"), pattern)) return false;  // the UTF-8 form of no folder
    WIN32_FIND_DATAW entry{};
    HANDLE handle = FindFirstFileW(pattern.c_str(), &entry);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        const std::string name = utf8Name(entry.cFileName);
        if (name == "." || name == "..") continue;
        // A link or junction to a folder is not walked into.
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        entries.push_back({name, isFolder});
    } while (FindNextFileW(handle, &entry));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(handle);
    return complete;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\' || last == ':') return folder + name;
    // The separator the folder's path was given with, so that a path stays
    // as the user wrote it: "assets/ship.md3", or "assets\ship.md3".
    const bool slashes = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    return folder + (slashes ? "/" : "\\") + name;
}

bool isFolderSeparator(char c) { return c == '/' || c == '\\'; }

std::string nameKey(const std::string& name) {
    std::wstring wide;
    // A string that is the form of no name stays as it is: no file has it.
    if (!wideName(name, wide) || wide.empty()) return name;
    CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
    return utf8Name(wide.c_str());
}

}  // namespace platform
