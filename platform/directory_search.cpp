#include "platform/directory_search.h"

namespace platform {

// matchesPattern(name, "*.md3") in one look at the last four bytes: the '*'
// takes whole characters, and no character of several bytes holds a '.', so
// the run it takes always ends where ".md3" begins.
bool isModelName(const std::string& name) {
    const std::size_t size = name.size();
    if (size < 4) return false;
    const auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    return name[size - 4] == '.' && lower(name[size - 3]) == 'm' && lower(name[size - 2]) == 'd' &&
           name[size - 1] == '3';
}

bool findModels(const std::string& path, std::vector<std::string>& models) {
    models.clear();
    std::vector<FolderEntry> entries;
    const bool complete = listFolder(path, entries);
    for (FolderEntry& entry : entries) {
        if (isModelName(entry.name)) models.push_back(std::move(entry.name));
    }
    return complete;
}

}  // namespace platform
