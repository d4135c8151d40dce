#include "platform/files.h"

#include <windows.h>

#include "platform/windows/wide_names.h"

namespace platform {
namespace {

// An OVERLAPPED that names an absolute position, for a positioned transfer on
// a handle opened for ordinary (synchronous) use.
OVERLAPPED at(std::int64_t position) {
    OVERLAPPED where{};
    const auto offset = static_cast<std::uint64_t>(position);
    where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return where;
}

}  // namespace

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path) {
    close();
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open; the
    // checks below turn away devices (CON, NUL, ports) and anything else that
    // is not a file on disk, so that no read can wait for input.
    std::wstring name;
    if (!wideName(path, name)) return false;
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    size_ = size.QuadPart;
    position_ = 0;
    return true;
}

bool InputFile::isOpen() const { return handle_ != nullptr; }

void InputFile::close() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
    size_ = 0;
    position_ = 0;
}

std::size_t InputFile::readAt(void* destination, std::size_t bytes) {
    OVERLAPPED where = at(position_);
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), destination, static_cast<DWORD>(bytes), &got, &where)) return 0;
    return got;
}

bool OutputFile::replaceable(const std::string& path) {
    std::wstring name;
    if (!wideName(path, name)) return false;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // A link is replaced, whatever it points at; a directory or a read-only
    // file is left alone, as a writer of the name itself would have to.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

unsigned long OutputFile::processId() { return GetCurrentProcessId(); }

bool OutputFile::createTemporary() {
    // CREATE_NEW: a fresh file, never one that another run made.
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        temporary_ = nextTemporaryName();
        std::wstring name;
        if (!wideName(temporary_, name)) break;
        HANDLE handle =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (handle == INVALID_HANDLE_VALUE) break;
        handle_ = handle;
        return true;
    }
    temporary_.clear();
    return false;
}

PathKind pathKind(const std::string& path) {
    std::wstring name;
    if (!wideName(path, name)) return PathKind::Nothing;  // no entry can have that name
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return PathKind::Nothing;
        return error == ERROR_FILENAME_EXCED_RANGE ? PathKind::NameTooLong : PathKind::Unknown;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}

bool OutputFile::isOpen() const { return handle_ != nullptr; }

std::size_t OutputFile::writeSome(const unsigned char* source, std::size_t bytes) {
    DWORD put = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), source, static_cast<DWORD>(bytes), &put, nullptr)) return 0;
    return put;
}

bool OutputFile::closeHandle() {
    const bool ok = CloseHandle(static_cast<HANDLE>(handle_)) != 0;
    handle_ = nullptr;
    return ok;
}

void OutputFile::removeTemporary() {
    std::wstring name;
    if (wideName(temporary_, name)) DeleteFileW(name.c_str());
}

bool OutputFile::replaceTarget() {
    std::wstring from, to;
    return wideName(temporary_, from) && wideName(path_, to) &&
           MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace platform
