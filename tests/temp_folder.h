// A fresh, empty folder for one test, on any system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace md3test {

// Created under the system's folder for temporary files and removed with
// everything in it when destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    // Writes `bytes` at `position` of the file, creating it when it is not
    // there and keeping what it holds elsewhere. A gap left before `position`
    // is a hole that reads as zeros and takes no disk space, so files of
    // gigabytes cost next to nothing.
    void writeAt(const std::string& name, std::int64_t position, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names in the folder, sorted.
    std::vector<std::string> list() const;
    // Every entry under the folder, by its path below it: a file's bytes, or
    // a mark for a link, a folder or another kind of entry. Two snapshots
    // that are equal show that nothing under the folder changed.
    std::map<std::string, std::string> snapshot() const;

private:
    std::string path_;
};

}  // namespace md3test
