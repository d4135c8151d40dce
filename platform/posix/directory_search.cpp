#include "platform/directory_search.h"

#include <dirent.h>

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
    state_->dir = opendir(".");
    if (state_->dir == nullptr) return false;
    return next(name);
}

bool DirectorySearch::next(std::string& name) {
    if (state_->dir == nullptr) return false;
    // readdir returns null both at the end and on an error; either ends the
    // search.
    while (const dirent* entry = readdir(state_->dir)) {
        std::string candidate(entry->d_name);
        if (matchesPattern(candidate, pattern_)) {
            name = candidate;
            return true;
        }
    }
    return false;
}

void DirectorySearch::end() {
    if (state_->dir != nullptr) {
        closedir(state_->dir);
        state_->dir = nullptr;
    }
}

}  // namespace platform
