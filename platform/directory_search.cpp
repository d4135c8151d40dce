#include "platform/directory_search.h"

#include "platform/pattern.h"

namespace platform {

bool isModelName(const std::string& name) { return matchesPattern(name, "*.md3"); }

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
