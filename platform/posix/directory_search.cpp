#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pattern.h"

namespace platform {

struct DirectorySearch::State {
    DIR* dir = nullptr;
};

DirectorySearch::DirectorySearch() : state_(new State) {}

DirectorySearch::~DirectorySearch() { end(); }

bool DirectorySearch::first(const std::string& pattern, std::string& name) {
    end();
    pattern_ = pattern;
    failed_ = false;
    state_->dir = opendir(".");
    if (state_->dir == nullptr) {
        failed_ = true;
        return false;
    }
    return next(name);
}

bool DirectorySearch::next(std::string& name) {
    if (state_->dir == nullptr) return false;
    // readdir returns null both at the end and on an error; either ends the
    // search, and only an error sets errno.
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(state_->dir);
        if (entry == nullptr) break;
        std::string candidate(entry->d_name);
        if (matchesPattern(candidate, pattern_)) {
            name = candidate;
            return true;
        }
    }
    failed_ = errno != 0;
    return false;
}

void DirectorySearch::end() {
    if (state_->dir != nullptr) {
        closedir(state_->dir);
        state_->dir = nullptr;
    }
}

bool enterFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (dir == nullptr) return false;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) break;
        const std::string name(entry->d_name);
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = lstat(joinPath(path, name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    const bool complete = errno == 0;
    closedir(dir);
    return complete;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool isFolderSeparator(char c) { return c == '/'; }

}  // namespace platform
