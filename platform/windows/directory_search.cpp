#include "platform/directory_search.h"

#include <windows.h>

#include <utility>

#include "platform/pattern.h"
#include "platform/windows/wide_names.h"

namespace platform {

struct DirectorySearch::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW entry{};

    // Delivers the entry in `entry` if its name matches, else moves on until
    // one does. Windows also matches a pattern against the short (8.3) name,
    // so "*.md3" finds c.md3x through C~1.MD3; only the long name counts here.
    bool deliverMatching(const std::string& pattern, std::string& name) {
        for (;;) {
            std::string candidate = utf8Name(entry.cFileName);
            if (matchesPattern(candidate, pattern)) {
                name = std::move(candidate);
                return true;
            }
            if (!FindNextFileW(handle, &entry)) return false;
        }
    }
};

namespace {

// After a failed FindFirstFileW or FindNextFileW: true when the failure was
// an error rather than the end of the entries (or no entry at all).
bool searchError() {
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES;
}

}  // namespace

DirectorySearch::DirectorySearch() : state_(new State) {}

DirectorySearch::~DirectorySearch() { end(); }

bool DirectorySearch::first(const std::string& pattern, std::string& name) {
    end();
    pattern_ = pattern;
    failed_ = false;
    std::wstring widePattern;
    if (!wideName(pattern, widePattern)) return false;  // no name matches it
    state_->handle = FindFirstFileW(widePattern.c_str(), &state_->entry);
    if (state_->handle == INVALID_HANDLE_VALUE) {
        failed_ = searchError();
        return false;
    }
    if (state_->deliverMatching(pattern_, name)) return true;
    failed_ = searchError();
    return false;
}

bool DirectorySearch::next(std::string& name) {
    if (state_->handle == INVALID_HANDLE_VALUE) return false;
    // FindNextFileW fails both at the end and on an error; either ends the
    // search.
    if (FindNextFileW(state_->handle, &state_->entry) && state_->deliverMatching(pattern_, name)) return true;
    failed_ = searchError();
    return false;
}

void DirectorySearch::end() {
    if (state_->handle != INVALID_HANDLE_VALUE) {
        FindClose(state_->handle);
        state_->handle = INVALID_HANDLE_VALUE;
    }
}

bool enterFolder(const std::string& path) {
    std::wstring folder;
    return wideName(path, folder) && SetCurrentDirectoryW(folder.c_str()) != 0;
}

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

}  // namespace platform
