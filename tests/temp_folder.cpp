/*
 * Makes a uniquely named folder under the system's temporary directory and works on the entries in
 * it until the destructor deletes the tree. The constructor sets path_, and the other methods
 * start from it; no handle or listing is kept between calls, so each call sees the disk as it is
 * then. Failed reads and writes throw std::runtime_error.
 */
#include "tests/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace md3test {

TempFolder::TempFolder() {
    // create_directory reports whether it made the folder, so a name that
    // another test took at the same moment is simply passed over.
    const fs::path base = fs::temp_directory_path();
    // The clock is mixed in because std::random_device may be deterministic on some systems, which
    // would give every process the same names.
    std::mt19937_64 names(std::random_device{}() ^
                          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = base / ("md3tools-test-" + std::to_string(names()));
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

void TempFolder::writeAt(const std::string& name, std::int64_t position, const std::string& bytes) const {
    // Opening with in and out does not create a missing file, while trunc would erase an existing
    // one, so an empty file is made first. Writing "ab" at 4 in a new file gives 6 bytes, the
    // first four zero.
    if (!exists(name)) write(name, "");
    std::fstream out(file(name), std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(position));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::exists(const std::string& name) const {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return fs::exists(fs::symlink_status(file(name), ignored));
}

std::vector<std::string> TempFolder::list() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> TempFolder::snapshot() const {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
        // Lexically: a link is an entry of its own name, wherever it leads.
        const std::string name = entry.path().lexically_relative(path_).string();
        // The link test comes first because is_directory and is_regular_file follow links.
        entries[name] = entry.is_symlink()        ? "<link>"
                        : entry.is_directory()    ? "<folder>"
                        : entry.is_regular_file() ? read(name)
                                                  : "<other>";
    }
    return entries;
}

}  // namespace md3test
