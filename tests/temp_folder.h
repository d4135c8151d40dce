// A fresh, empty folder for one test, on any system.
#pragma once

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
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Names in the folder, sorted.
    std::vector<std::string> list() const;

private:
    std::string path_;
};

}  // namespace md3test
