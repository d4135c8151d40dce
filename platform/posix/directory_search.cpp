/*
 * Reads one folder's entries, without its subfolders' contents, and holds the rules for names
 * here: '/' separates them, and letter case counts.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace platform {

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    if (!isNameable(path)) return false;
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (dir == nullptr) return false;
    for (;;) {
        // readdir returns null at the end and on an error alike; only errno, cleared before each
        // call, tells them apart.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        const std::string name(entry->d_name);
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems give no type. lstat does not follow a link, so a link to a folder is
        // no folder here either.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = lstat(joinPath(path, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    // Taken before closedir, which may change errno.
    const bool complete = errno == 0;
    closedir(dir);
    return complete;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool isFolderSeparator(char c) { return c == '/'; }

std::string nameKey(const std::string& name) { return name; }

}  // namespace platform
