#include "platform/files.h"

#include <windows.h>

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
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::string& path) {
    close();
    // CREATE_ALWAYS creates the file or truncates it to length 0; a
    // read-only file or a directory of that name fails.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    handle_ = handle;
    failed_ = false;
    pending_.clear();
    return true;
}

bool OutputFile::isOpen() const { return handle_ != nullptr; }

std::size_t OutputFile::writeSome(const unsigned char* source, std::size_t bytes) {
    DWORD put = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), source, static_cast<DWORD>(bytes), &put, nullptr)) return 0;
    return put;
}

bool OutputFile::close() {
    if (handle_ == nullptr) return false;
    bool ok = flush();
    if (!CloseHandle(static_cast<HANDLE>(handle_))) ok = false;
    handle_ = nullptr;
    failed_ = false;
    return ok;
}

}  // namespace platform
