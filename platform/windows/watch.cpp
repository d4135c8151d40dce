#include "platform/watch.h"

#include <windows.h>

#include <atomic>
#include <utility>

#include "platform/directory_search.h"
#include "platform/windows/system_reason.h"
#include "platform/windows/wide_names.h"

namespace platform {
namespace {

// What the console's control handler reaches: a flag, an event that ends
// the wait, and an event that says the program has finished, which the
// handler waits for when the console is closing (Windows ends the process
// as soon as the handler returns). Made once and kept for the process: a
// handler may run on its own thread while the watch goes.
std::atomic<bool> stopNoted{false};
HANDLE stopEvent = nullptr;
HANDLE finishedEvent = nullptr;

// How long the console's closing waits for the program to finish: Windows
// ends it after five seconds in any case.
constexpr DWORD kClosingWaitMilliseconds = 4500;

BOOL WINAPI noteStop(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        stopNoted = true;
        SetEvent(stopEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        stopNoted = true;
        SetEvent(stopEvent);
        WaitForSingleObject(finishedEvent, kClosingWaitMilliseconds);
        return TRUE;
    default:
        return FALSE;
    }
}

// Every change that may change what a check of side files finds: a name
// made, deleted or renamed (files and folders), a size, a time of writing
// or of making.
constexpr DWORD kNotify = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

// The buffer the system reports a folder's changes into: 64 KiB, the most a
// folder on a network share takes.
constexpr DWORD kBufferBytes = 64 * 1024;

bool isFolderPath(const std::string& path) {
    std::wstring name;
    if (!wideName(path, name)) return false;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

struct FolderWatch::State {
    // One folder given to add: its handle, the request the system fills in,
    // and its buffer.
    struct Root {
        State* owner = nullptr;
        std::string path;
        bool recursive = false;
        HANDLE folder = INVALID_HANDLE_VALUE;
        OVERLAPPED request{};
        std::vector<DWORD> buffer = std::vector<DWORD>(kBufferBytes / sizeof(DWORD));
        bool live = false;
    };
    std::vector<std::unique_ptr<Root>> roots;
    // Requests the system has not handed back yet: each names its root.
    int outstanding = 0;
    // The changes that the system's reports brought since the last wait.
    std::vector<FolderChange> changes;

    // Asks the system for the next report of the root's changes, which it
    // hands to `reported` during an alertable wait of this thread.
    static bool ask(Root& root) {
        root.request = OVERLAPPED{};
        // A request with a routine leaves its event to the caller: it names
        // the root.
        root.request.hEvent = reinterpret_cast<HANDLE>(&root);
        if (!ReadDirectoryChangesW(root.folder, root.buffer.data(), kBufferBytes, root.recursive, kNotify, nullptr,
                                   &root.request, reported)) {
            return false;
        }
        ++root.owner->outstanding;
        return true;
    }

    static void gone(Root& root) {
        root.live = false;
        CloseHandle(root.folder);
        root.folder = INVALID_HANDLE_VALUE;
        FolderChange change;
        change.change = Change::Gone;
        change.folder = root.path;
        root.owner->changes.push_back(change);
    }

    static VOID CALLBACK reported(DWORD error, DWORD bytes, LPOVERLAPPED request) {
        Root& root = *reinterpret_cast<Root*>(request->hEvent);
        --root.owner->outstanding;
        if (error == ERROR_OPERATION_ABORTED || !root.live) return;  // closed
        std::vector<FolderChange>& changes = root.owner->changes;
        if (error != ERROR_SUCCESS && !isFolderPath(root.path)) {
            gone(root);
            return;
        }
        if (error != ERROR_SUCCESS || bytes == 0) {
            // ERROR_NOTIFY_ENUM_DIR, or a report too large for the buffer:
            // the changes are lost.
            FolderChange overflow;
            overflow.change = Change::Overflow;
            changes.push_back(overflow);
        } else {
            const auto* at = reinterpret_cast<const unsigned char*>(root.buffer.data());
            for (;;) {
                const auto* notice = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
                take(root, *notice);
                if (notice->NextEntryOffset == 0) break;
                at += notice->NextEntryOffset;
            }
        }
        if (!ask(root)) gone(root);
    }

    // One reported change: its name is relative to the root, its folders
    // separated by backslashes; the folder is spelled as the walk over
    // folders spells it, joined part by part.
    static void take(Root& root, const FILE_NOTIFY_INFORMATION& notice) {
        const std::u16string units(reinterpret_cast<const char16_t*>(notice.FileName),
                                   notice.FileNameLength / sizeof(char16_t));
        const std::string relative = utf8FromUtf16(units);
        FolderChange change;
        change.folder = root.path;
        std::size_t from = 0;
        for (std::size_t cut = relative.find('\\'); cut != std::string::npos; cut = relative.find('\\', from)) {
            change.folder = joinPath(change.folder, relative.substr(from, cut - from));
            from = cut + 1;
        }
        change.name = relative.substr(from);
        switch (notice.Action) {
        case FILE_ACTION_REMOVED:
        case FILE_ACTION_RENAMED_OLD_NAME:
            change.change = Change::Removed;
            break;
        default:
            change.change = Change::Changed;
            change.isFolder = isFolderPath(joinPath(change.folder, change.name));
            break;
        }
        root.owner->changes.push_back(std::move(change));
    }
};

FolderWatch::FolderWatch() : state_(std::make_unique<State>()) {
    if (stopEvent == nullptr) stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (finishedEvent == nullptr) finishedEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stopNoted = false;
    ResetEvent(stopEvent);
    ResetEvent(finishedEvent);
    SetConsoleCtrlHandler(noteStop, TRUE);
}

FolderWatch::~FolderWatch() {
    for (const auto& root : state_->roots) {
        if (!root->live) continue;
        root->live = false;
        CancelIo(root->folder);
        CloseHandle(root->folder);
    }
    // The requests cancelled call their routines in an alertable wait of
    // this thread: they are let run while the roots are still there.
    for (int tries = 0; state_->outstanding > 0 && tries < 100; ++tries) SleepEx(10, TRUE);
    SetConsoleCtrlHandler(noteStop, FALSE);
    SetEvent(finishedEvent);
}

bool FolderWatch::add(const std::string& path, bool recursive, std::string& failure) {
    std::wstring name;
    if (!wideName(path.empty() ? std::string(".") : path, name)) {
        failure = "no folder can have this name";
        return false;
    }
    auto root = std::make_unique<State::Root>();
    root->owner = state_.get();
    root->path = path;
    root->recursive = recursive;
    root->folder =
        CreateFileW(name.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (root->folder == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        failure =
            error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "no such folder" : systemReason(error);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(root->folder, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(root->folder);
        failure = "not a folder";
        return false;
    }
    root->live = true;
    if (!State::ask(*root)) {
        failure = systemReason(GetLastError());
        CloseHandle(root->folder);
        return false;
    }
    state_->roots.push_back(std::move(root));
    return true;
}

bool FolderWatch::stopAsked() const { return stopNoted; }

FolderWatch::Woke FolderWatch::wait(std::vector<FolderChange>& changes,
                                    std::optional<std::chrono::milliseconds> timeout) {
    State& state = *state_;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout ? timeout->count() : 0);
    for (;;) {
        if (stopNoted) return Woke::Stop;
        if (!state.changes.empty()) {
            for (FolderChange& change : state.changes) changes.push_back(std::move(change));
            state.changes.clear();
            return Woke::Changes;
        }
        DWORD wait = INFINITE;
        if (timeout) {
            const ULONGLONG now = GetTickCount64();
            // Rounded up, so that the wait never ends before the time.
            wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now) + 1;
        }
        // Alertable: the system's reports run their routines in here.
        const DWORD woken = WaitForSingleObjectEx(stopEvent, wait, TRUE);
        if (woken == WAIT_OBJECT_0) return Woke::Stop;
        if (woken == WAIT_TIMEOUT) return Woke::TimedOut;
        if (woken != WAIT_IO_COMPLETION) return Woke::Stop;  // nothing can be waited for
    }
}

FileLook lookAt(const std::string& path) {
    FileLook look;
    std::wstring name;
    if (!wideName(path.empty() ? std::string(".") : path, name)) return look;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return look;
    look.exists = true;
    look.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    look.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                              data.ftLastWriteTime.dwLowDateTime);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        identityOf(path, look.identity);
        return look;
    }
    // Opened to read, sharing it with readers alone: that fails while
    // another program holds it open for writing.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        look.heldForWriting = GetLastError() == ERROR_SHARING_VIOLATION;
        identityOf(path, look.identity);
        return look;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info)) {
        look.identity.volume = info.dwVolumeSerialNumber;
        look.identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    }
    CloseHandle(file);
    return look;
}

}  // namespace platform
