#include "platform/watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "platform/directory_search.h"

namespace platform {
namespace {

// The signals that ask the program to stop: Ctrl+C, a kill's default, and
// the terminal closing.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// What the handlers reach: a flag, and the end of a pipe that the wait
// polls, so that a signal that comes between a look at the flag and the
// sleep still ends the sleep.
volatile sig_atomic_t stopNoted = 0;
int wakeWriter = -1;

extern "C" void noteStop(int) {
    const int saved = errno;
    stopNoted = 1;
    if (wakeWriter >= 0) {
        const char byte = 0;
        if (::write(wakeWriter, &byte, 1) < 0) {
            // A full pipe wakes the wait as well.
        }
    }
    errno = saved;
}

// Everything that may change what a check of side files finds: an entry
// made, written, closed after writing, renamed onto or away, deleted, or
// given other times or permissions; and the folder itself going away.
constexpr std::uint32_t kEvents = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

std::string reasonForWatch(int code) {
    switch (code) {
    case ENOENT:
        return "no such folder";
    case ENOTDIR:
        return "not a folder";
    case ENOSPC:
        return "the system watches as many folders as it allows (fs.inotify.max_user_watches)";
    case ENAMETOOLONG:
        return "the path is too long";
    default:
        return std::strerror(code);
    }
}

// True when `path` is `folder` or lies below it, as joinPath spells paths
// below it.
bool within(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    const std::string prefix = joinPath(folder, "");
    return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

struct FolderWatch::State {
    int notify = -1;
    int wakeReader = -1;
    struct Watched {
        std::string path;
        bool recursive = false;
        bool root = false;  // given to add, so its going is reported
    };
    std::map<int, Watched> byDescriptor;
    std::map<std::string, int> byPath;
    struct sigaction previous[kStopSignalCount];
    bool handled[kStopSignalCount] = {};

    // Watches `path` and, when `recursive`, the folders below it. False,
    // with `failure`, when the folder itself cannot be watched; a folder
    // below that cannot be (gone already, say) is passed over.
    bool watchTree(const std::string& path, bool recursive, bool root, std::string& failure) {
        if (!isNameable(path)) {
            failure = "no folder can have this name";
            return false;
        }
        const int descriptor = inotify_add_watch(notify, path.empty() ? "." : path.c_str(), kEvents);
        if (descriptor < 0) {
            failure = reasonForWatch(errno);
            return false;
        }
        auto known = byDescriptor.find(descriptor);
        if (known == byDescriptor.end()) {
            // A folder met under two spellings keeps the first, as the walk
            // over folders does.
            known = byDescriptor.emplace(descriptor, Watched{path, recursive, root}).first;
            byPath[path] = descriptor;
        } else {
            known->second.recursive = known->second.recursive || recursive;
            known->second.root = known->second.root || root;
        }
        if (!recursive) return true;
        const std::string spelled = known->second.path;
        std::vector<FolderEntry> entries;
        listFolder(spelled, entries);
        for (const FolderEntry& entry : entries) {
            std::string ignored;
            if (entry.isFolder) watchTree(joinPath(spelled, entry.name), true, false, ignored);
        }
        return true;
    }

    // Watches no more `path` and the folders below it (renamed away: their
    // watches would go on reporting under the old paths).
    void forgetTree(const std::string& path) {
        for (auto at = byPath.begin(); at != byPath.end();) {
            if (!within(at->first, path)) {
                ++at;
                continue;
            }
            inotify_rm_watch(notify, at->second);
            byDescriptor.erase(at->second);
            at = byPath.erase(at);
        }
    }

    void forget(int descriptor) {
        const auto known = byDescriptor.find(descriptor);
        if (known == byDescriptor.end()) return;
        byPath.erase(known->second.path);
        byDescriptor.erase(known);
    }

    // Turns what the system reported into changes.
    void take(const inotify_event& event, std::vector<FolderChange>& changes) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            // Folders made meanwhile may have no watch yet: every tree is
            // looked at again (a folder watched already keeps its watch).
            std::vector<std::pair<std::string, bool>> roots;
            for (const auto& [descriptor, watched] : byDescriptor) {
                if (watched.root) roots.emplace_back(watched.path, watched.recursive);
            }
            for (const auto& [path, recursive] : roots) {
                std::string ignored;
                watchTree(path, recursive, true, ignored);
            }
            FolderChange overflow;
            overflow.change = Change::Overflow;
            changes.push_back(overflow);
            return;
        }
        const auto known = byDescriptor.find(event.wd);
        if (known == byDescriptor.end()) return;
        const Watched watched = known->second;
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) != 0) {
            // A folder below a root goes with a change in its parent; a root
            // has none to say so.
            if ((event.mask & IN_IGNORED) == 0) inotify_rm_watch(notify, event.wd);
            forget(event.wd);
            if (watched.root) {
                FolderChange gone;
                gone.change = Change::Gone;
                gone.folder = watched.path;
                changes.push_back(gone);
            }
            return;
        }
        if (event.len == 0) return;
        FolderChange change;
        change.folder = watched.path;
        change.name = event.name;
        change.isFolder = (event.mask & IN_ISDIR) != 0;
        const std::string path = joinPath(watched.path, change.name);
        if (change.isFolder && (event.mask & (IN_MOVED_FROM | IN_DELETE)) != 0) forgetTree(path);
        if (change.isFolder && watched.recursive && (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
            // Watched before the change is handed on: whatever is made in
            // it from now on is reported, and what was made before is found
            // by a look into it.
            std::string ignored;
            watchTree(path, true, false, ignored);
        }
        if ((event.mask & IN_MODIFY) != 0) {
            change.change = Change::Writing;
        } else if ((event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
            change.change = Change::Written;
        } else if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
            change.change = Change::Removed;
        } else if ((event.mask & IN_CREATE) != 0 && !change.isFolder) {
            change.change = Change::Made;
        } else {
            change.change = Change::Changed;
        }
        changes.push_back(std::move(change));
    }
};

FolderWatch::FolderWatch() : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    int wake[2];
    if (pipe(wake) == 0) {
        for (int fd : wake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        for (int fd : wake) fcntl(fd, F_SETFD, FD_CLOEXEC);
        state.wakeReader = wake[0];
        wakeWriter = wake[1];
    }
    stopNoted = 0;
    struct sigaction noting {};
    noting.sa_handler = noteStop;
    sigemptyset(&noting.sa_mask);
    // Calls under way (a read of a model, a write of a side file) go on
    // after the handler, as if nothing had come.
    noting.sa_flags = SA_RESTART;
    for (int i = 0; i < kStopSignalCount; ++i) {
        // A signal the caller set to be ignored (nohup's SIGHUP) stays so.
        if (sigaction(kStopSignals[i], nullptr, &state.previous[i]) != 0 || state.previous[i].sa_handler == SIG_IGN) {
            continue;
        }
        state.handled[i] = sigaction(kStopSignals[i], &noting, nullptr) == 0;
    }
}

FolderWatch::~FolderWatch() {
    State& state = *state_;
    for (int i = 0; i < kStopSignalCount; ++i) {
        if (state.handled[i]) sigaction(kStopSignals[i], &state.previous[i], nullptr);
    }
    if (wakeWriter >= 0) ::close(wakeWriter);
    wakeWriter = -1;
    if (state.wakeReader >= 0) ::close(state.wakeReader);
    if (state.notify >= 0) ::close(state.notify);
}

bool FolderWatch::add(const std::string& path, bool recursive, std::string& failure) {
    if (state_->notify < 0) {
        failure = "the system gives no watch of folders: " + std::string(std::strerror(errno));
        return false;
    }
    return state_->watchTree(path, recursive, true, failure);
}

bool FolderWatch::stopAsked() const { return stopNoted != 0; }

FolderWatch::Woke FolderWatch::wait(std::vector<FolderChange>& changes,
                                    std::optional<std::chrono::milliseconds> timeout) {
    State& state = *state_;
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    for (;;) {
        if (stopAsked()) return Woke::Stop;
        int wait = -1;
        if (timeout) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Rounded up, so that the wait never ends before the time.
            wait = left.count() <= 0 ? 0 : static_cast<int>(left.count()) + 1;
        }
        pollfd ready[2] = {{state.notify, POLLIN, 0}, {state.wakeReader, POLLIN, 0}};
        const int woken = poll(ready, 2, wait);
        if (woken < 0 && errno != EINTR) return Woke::Stop;  // nothing can be waited for
        if (woken <= 0) {
            if (woken == 0) return Woke::TimedOut;
            continue;
        }
        if ((ready[1].revents & POLLIN) != 0) {
            char drained[64];
            while (::read(state.wakeReader, drained, sizeof drained) > 0) {
            }
        }
        if ((ready[0].revents & POLLIN) == 0) continue;
        // Events are whole records, each aligned for the next.
        alignas(inotify_event) char buffer[64 * 1024];
        bool any = false;
        for (;;) {
            const ssize_t got = ::read(state.notify, buffer, sizeof buffer);
            if (got <= 0) break;
            any = true;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                state.take(*event, changes);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (any) return Woke::Changes;
    }
}

FileLook lookAt(const std::string& path) {
    FileLook look;
    struct stat st;
    if (!isNameable(path) || stat(path.empty() ? "." : path.c_str(), &st) != 0) return look;
    look.exists = true;
    look.size = static_cast<std::uint64_t>(st.st_size);
    look.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    look.identity.volume = static_cast<std::uint64_t>(st.st_dev);
    look.identity.index = static_cast<std::uint64_t>(st.st_ino);
    return look;
}

}  // namespace platform
