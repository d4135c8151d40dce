#include "platform/files.h"

#include <windows.h>

#include <cstring>

#include "platform/windows/system_reason.h"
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

std::string systemReason(DWORD code) {
    if (code == ERROR_FILENAME_EXCED_RANGE) return "the path is too long";
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 && text != nullptr ? utf8Name(text) : std::string();
    if (text != nullptr) LocalFree(text);
    // The system's text ends in a full stop and a line end.
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "system error " + std::to_string(code) : reason;
}

namespace {

// True when `name` names a device (NUL, CON, COM1, and on some systems
// "nul.html" too) rather than an entry of a folder: the full path that the
// system makes of it lies in the device namespace ("\\.\NUL"), and is no
// path on a volume there ("\\.\C:\page.html").
bool isDeviceName(const std::wstring& name) {
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return false;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, &full[0], nullptr);
    if (length == 0 || length >= needed) return false;
    full.resize(length);
    if (full.compare(0, 4, L"\\\\.\\") != 0) return false;
    return !(full.size() >= 7 && full[5] == L':' && full[6] == L'\\');
}

// True for the errors of a rename whose target another process holds open
// or is replacing at that moment: they pass once it lets go.
bool heldByAnother(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

// True when the entry `name` itself is a link (a reparse point), as the
// folder's listing has it: also for a link whose target is missing or loops.
bool isLinkEntry(const std::wstring& name) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Opens the file `path` for reading, as every reader here does (sharing it
// with writers and with one that replaces it). A folder does not open: it
// needs FILE_FLAG_BACKUP_SEMANTICS. Null, with `failure` saying why, when it
// cannot be opened.
HANDLE openForReading(const std::string& path, std::string& failure) {
    std::wstring name;
    if (!wideName(path, name)) {
        failure = "no file can have this name";
        return nullptr;
    }
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    failure = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                  ? "it is a folder"
                  : systemReason(error);
    return nullptr;
}

// How long a rename is tried again while another process holds its target.
constexpr ULONGLONG kRenameRetryMilliseconds = 1000;
constexpr DWORD kRenamePauseMilliseconds = 10;

}  // namespace

// 32,767 UTF-16 units, each at most three bytes of UTF-8 (a pair of
// surrogates, two units, is four).
std::size_t longestPath() { return 32767 * 3; }

InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path) {
    close();
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open; the
    // checks below turn away devices (CON, NUL, ports) and anything else that
    // is not a file on disk, so that no read can wait for input.
    failure_.clear();
    HANDLE handle = openForReading(path, failure_);
    if (handle == nullptr) return false;
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info;
    const bool looked = disk && GetFileInformationByHandle(handle, &info);
    const bool folder = looked && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    LARGE_INTEGER size;
    if (!looked || folder || !GetFileSizeEx(handle, &size)) {
        failure_ = !disk ? "it is a device, not a file" : folder ? "it is a folder" : systemReason(GetLastError());
        CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    size_ = size.QuadPart;
    position_ = 0;
    return true;
}

SideFileContent readSideFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    SideFileContent content;
    content.kind = pathKind(path);
    if (content.kind != PathKind::File && content.kind != PathKind::Link) return content;
    InputFile file;
    if (!file.open(path)) {
        if (content.kind == PathKind::File) content.failure = file.failure();
        return content;
    }
    content.readable = true;
    // Only a file of the same length is read.
    if (file.size() != static_cast<std::int64_t>(bytes.size())) return content;
    std::vector<unsigned char> present(bytes.size());
    content.holds = file.read(present.data(), present.size()) == present.size() &&
                    (bytes.empty() || std::memcmp(present.data(), bytes.data(), bytes.size()) == 0);
    return content;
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
    if (!wideName(path, name)) {
        noteFailure("no file can have this name");
        return false;
    }
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        // A dangling or looping link has no attributes to give; it is
        // replaced like any other link.
        if (isLinkEntry(name)) return true;
        noteFailure(systemReason(error));
        return false;
    }
    // A link is replaced, whatever it points at; a directory or a read-only
    // file is left alone, as a writer of the name itself would have to.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        noteFailure("a folder is in the way");
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        noteFailure("read-only");
        return false;
    }
    return true;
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
        if (handle == INVALID_HANDLE_VALUE) {
            noteFailure(systemReason(GetLastError()));
            break;
        }
        handle_ = handle;
        return true;
    }
    noteFailure("no free name for its temporary file");
    temporary_.clear();
    return false;
}

PathKind pathKind(const std::string& path) {
    std::wstring name;
    if (!wideName(path, name)) return PathKind::Nothing;  // no entry can have that name
    if (isDeviceName(name)) return PathKind::Device;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (isLinkEntry(name)) return PathKind::Link;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return PathKind::Nothing;
        return error == ERROR_FILENAME_EXCED_RANGE ? PathKind::NameTooLong : PathKind::Unknown;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return PathKind::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}

bool OutputFile::isOpen() const { return handle_ != nullptr; }

std::size_t OutputFile::writeSome(const unsigned char* source, std::size_t bytes) {
    DWORD put = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), source, static_cast<DWORD>(bytes), &put, nullptr)) {
        noteFailure(systemReason(GetLastError()));
        return 0;
    }
    if (put == 0) noteFailure("the system took no bytes");
    return put;
}

bool OutputFile::closeHandle() {
    const bool ok = CloseHandle(static_cast<HANDLE>(handle_)) != 0;
    if (!ok) noteFailure(systemReason(GetLastError()));
    handle_ = nullptr;
    return ok;
}

void OutputFile::removeTemporary() {
    std::wstring name;
    if (wideName(temporary_, name)) DeleteFileW(name.c_str());
}

bool OutputFile::replaceTarget() {
    std::wstring from, to;
    if (!wideName(temporary_, from) || !wideName(path_, to)) {
        noteFailure("no file can have this name");
        return false;
    }
    // Windows refuses to replace a file that another process holds open
    // (reading it, or replacing it at that moment itself): the rename is
    // tried again for a while, as the other lets go within moments.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
        const DWORD error = GetLastError();
        if (!heldByAnother(error) || GetTickCount64() - start >= kRenameRetryMilliseconds) {
            noteFailure(systemReason(error));
            return false;
        }
        Sleep(kRenamePauseMilliseconds);
    }
}

Removal removeEntry(const std::string& path, std::string& failure) {
    std::wstring name;
    if (!wideName(path, name)) {
        failure = "no file can have this name";
        return Removal::Refused;
    }
    if (isDeviceName(name)) {
        failure = "a FIFO or device is in the way";
        return Removal::Refused;
    }
    // The entry's own attributes, as the folder lists it: those of a link,
    // not of what it leads to (also for a link that leads nowhere).
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Removal::Gone;
        failure = systemReason(error);
        return Removal::Refused;
    }
    FindClose(search);
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (folder && !link) {
        failure = "it is a folder";
        return Removal::Refused;
    }
    if (!link && (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        failure = "read-only";
        return Removal::Refused;
    }
    // A link to a folder is removed as a folder is, and only the link goes.
    if (!(folder ? RemoveDirectoryW(name.c_str()) : DeleteFileW(name.c_str()))) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Removal::Gone;
        failure = systemReason(error);
        return Removal::Refused;
    }
    // A removal the system took may leave the name in place: a file that
    // another program holds open goes only when it lets go, and a removal
    // that the volume refuses can be taken all the same (wine on a read-only
    // disk). Only a name that is gone is removed.
    const HANDLE still = FindFirstFileW(name.c_str(), &found);
    if (still == INVALID_HANDLE_VALUE) return Removal::Removed;
    FindClose(still);
    failure = "it is still there (another program may hold it open, or the disk is read-only)";
    return Removal::Refused;
}

bool identityOf(const std::string& path, FileIdentity& identity) {
    std::wstring name;
    if (!wideName(path.empty() ? std::string(".") : path, name)) return false;
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too; no access is asked for.
    HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!ok) return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

bool nameTheSystemUses(const std::string& path, std::string& name, std::string& why) {
    // A colon past a drive letter ("C:") names a stream of a file.
    const std::size_t colon = path.find(':', 2);
    if (colon != std::string::npos || (path.size() > 1 && path[1] != ':' && path.find(':') != std::string::npos)) {
        why = "it names a stream of a file (NAME:STREAM)";
        return false;
    }
    std::wstring wide;
    if (!wideName(path, wide)) {
        why = "no file can have this name";
        return false;
    }
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(needed + 1, L'\0');
    const DWORD length = needed == 0 ? 0 : GetFullPathNameW(wide.c_str(), needed + 1, &full[0], nullptr);
    if (length == 0 || length > needed) {
        why = systemReason(GetLastError());
        return false;
    }
    full.resize(length);
    // The system drops the dots and spaces at the end of a name when it
    // makes the file, whether or not this call did already.
    while (!full.empty() && (full.back() == L'.' || full.back() == L' ')) full.pop_back();
    name = utf8Name(full.c_str());
    return true;
}

ByteStream::~ByteStream() { close(); }

void ByteStream::close() {
    if (owned_ && handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    owned_ = false;
}

void ByteStream::openStandardInput() {
    close();
    failure_.clear();
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    handle_ = input == INVALID_HANDLE_VALUE ? nullptr : input;
}

bool ByteStream::open(const std::string& path) {
    close();
    failure_.clear();
    HANDLE handle = openForReading(path, failure_);
    if (handle == nullptr) return false;
    handle_ = handle;
    owned_ = true;
    return true;
}

std::size_t ByteStream::read(void* destination, std::size_t bytes) {
    if (handle_ == nullptr || bytes == 0) return 0;
    const DWORD asked = static_cast<DWORD>(bytes < (1u << 30) ? bytes : (1u << 30));
    DWORD got = 0;
    if (ReadFile(static_cast<HANDLE>(handle_), destination, asked, &got, nullptr)) return got;
    const DWORD error = GetLastError();
    // The writer of a pipe has closed it: the end of the list.
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) failure_ = systemReason(error);
    return 0;
}

}  // namespace platform
