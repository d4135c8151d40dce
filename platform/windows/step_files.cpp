/*
 * Makes the folders that a file's path needs, and brings a file's last write time up to that of
 * its source when it is older. Both functions turn their UTF-8 paths into wide names first, and
 * return false with the reason in `failure`. They share no state, so neither has to be called
 * before the other.
 */
#include "platform/step_files.h"

#include <windows.h>

#include "platform/quoted_name.h"
#include "platform/windows/system_reason.h"
#include "platform/windows/wide_names.h"

namespace platform {
namespace {

constexpr const char* kNoSuchName = "no file can have this name";

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The last write time of the file `path` (links followed), or false.
bool lastWriteTime(const std::wstring& path, FILETIME& time, std::string& failure) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        failure = systemReason(GetLastError());
        return false;
    }
    time = data.ftLastWriteTime;
    return true;
}

}  // namespace

// The last part of the path is taken as the file and not made, unless a separator follows it.
// Folders made before a failure stay.
bool makeFoldersFor(const std::string& path, std::string& failure) {
    std::wstring wide;
    if (!wideName(path, wide)) {
        failure = kNoSuchName;
        return false;
    }
    // Past the drive ("C:") or the share ("\\server\share") the path starts
    // with: they are no folders to make.
    std::size_t start = 0;
    if (wide.size() >= 2 && isSeparator(wide[0]) && isSeparator(wide[1])) {
        int parts = 0;
        for (start = 2; start < wide.size() && parts < 2; ++start) {
            if (isSeparator(wide[start])) ++parts;
        }
    } else if (wide.size() >= 2 && wide[1] == L':') {
        start = 2;
    }
    // Starting one past `start` keeps a root's separator from counting as the end of a name. For
    // "C:\a\b.txt", `start` is 2 and the first folder tried is "C:\a", at index 4.
    for (std::size_t at = start + 1; at < wide.size(); ++at) {
        if (!isSeparator(wide[at]) || isSeparator(wide[at - 1])) continue;
        const std::wstring folder = wide.substr(0, at);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        // Another process may make the folder after the check above; that is no failure.
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            // The error first: converting the name may set another.
            const DWORD error = GetLastError();
            failure = "cannot make the folder " + quotedName(utf8Name(folder.c_str())) + ": " + systemReason(error);
            return false;
        }
    }
    return true;
}

bool makeNotOlder(const std::string& path, const std::string& source, std::string& failure) {
    std::wstring widePath, wideSource;
    if (!wideName(path, widePath) || !wideName(source, wideSource)) {
        failure = kNoSuchName;
        return false;
    }
    FILETIME made, from;
    if (!lastWriteTime(widePath, made, failure) || !lastWriteTime(wideSource, from, failure)) return false;
    // Equal times are enough, and a newer file keeps its own.
    if (CompareFileTime(&made, &from) >= 0) return true;
    const HANDLE file =
        CreateFileW(widePath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        failure = systemReason(GetLastError());
        return false;
    }
    // The null arguments leave the creation and access times as they are.
    const bool set = SetFileTime(file, nullptr, nullptr, &from) != 0;
    if (!set) failure = systemReason(GetLastError());
    CloseHandle(file);
    return set;
}

}  // namespace platform
