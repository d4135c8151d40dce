/*
 * Makes the folders a file needs and lifts a file's modification time to that of its source. Both
 * functions return false with the reason in failure, and both may be repeated: folders already
 * there and times already new enough are left alone.
 */
#include "platform/step_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/quoted_name.h"

namespace platform {
namespace {

std::string reasonOf(int code) { return code == ENAMETOOLONG ? "the path is too long" : std::strerror(code); }

bool olderThan(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

// For "a/b/c.txt" this makes "a", then "a/b". The search starts at index 1, so the root of an
// absolute path is never made.
bool makeFoldersFor(const std::string& path, std::string& failure) {
    if (!isNameable(path)) {
        failure = "no file can have this name";
        return false;
    }
    // Each folder of the path from the top, the file's own name left out.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        // The second of two slashes in a row ends no new folder.
        if (path[slash - 1] == '/') continue;
        const std::string folder = path.substr(0, slash);
        struct stat status;
        if (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
        // EEXIST is passed over, since another process may have made the folder after the stat.
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            failure = "cannot make the folder " + quotedName(folder) + ": " + reasonOf(errno);
            return false;
        }
    }
    return true;
}

bool makeNotOlder(const std::string& path, const std::string& source, std::string& failure) {
    struct stat made, from;
    if (!isNameable(path) || !isNameable(source) || stat(path.c_str(), &made) != 0 ||
        stat(source.c_str(), &from) != 0) {
        failure = isNameable(path) && isNameable(source) ? reasonOf(errno) : "no file can have this name";
        return false;
    }
    // Equal times count as not older, so the file is left untouched.
    if (!olderThan(made.st_mtim, from.st_mtim)) return true;
    // The access time stays as it is.
    const struct timespec times[2] = {{0, UTIME_OMIT}, from.st_mtim};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        failure = reasonOf(errno);
        return false;
    }
    return true;
}

}  // namespace platform
