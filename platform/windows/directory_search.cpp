#include "platform/directory_search.h"

#include <windows.h>

#include "platform/pattern.h"

namespace platform {

struct DirectorySearch::State {
    HANDLE handle = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA entry{};

    // Delivers the entry in `entry` if its name matches, else moves on until
    // one does. Windows also matches a pattern against the short (8.3) name,
    // so "*.md3" finds c.md3x through C~1.MD3; only the long name counts here.
    bool deliverMatching(const std::string& pattern, std::string& name) {
        for (;;) {
            if (matchesPattern(entry.cFileName, pattern)) {
                name = entry.cFileName;
                return true;
            }
            if (!FindNextFileA(handle, &entry)) return false;
        }
    }
};

namespace {

// After a failed FindFirstFileA or FindNextFileA: true when the failure was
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
    state_->handle = FindFirstFileA(pattern.c_str(), &state_->entry);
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
    // FindNextFileA fails both at the end and on an error; either ends the
    // search.
    if (FindNextFileA(state_->handle, &state_->entry) && state_->deliverMatching(pattern_, name)) return true;
    failed_ = searchError();
    return false;
}

void DirectorySearch::end() {
    if (state_->handle != INVALID_HANDLE_VALUE) {
        FindClose(state_->handle);
        state_->handle = INVALID_HANDLE_VALUE;
    }
}

bool enterFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

}  // namespace platform
