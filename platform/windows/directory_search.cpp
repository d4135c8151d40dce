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

}  // namespace platform
