// A model file as the readers of models see it (md3::ByteSource). A small file
// is read whole at open, in one read, and its bytes are then taken from
// memory: most models of a game's folder are small, and one read costs less
// than the four or more their blocks take one by one. A larger file is read
// where it is asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "md3/byte_source.h"
#include "platform/files.h"

namespace platform {

class FileSource final : public md3::ByteSource {
public:
    // The largest file read whole at open.
    static constexpr std::int64_t kReadWholeLimit = 64 * 1024;

    // `readWholeLimit`: the largest file read whole; 0 reads every file where
    // it is asked. Either way the same bytes come.
    explicit FileSource(std::int64_t readWholeLimit = kReadWholeLimit) : readWholeLimit_(readWholeLimit) {}

    // Opens the file at `path` as InputFile does: only a regular file opens,
    // and opening never blocks. A source may be opened again after close,
    // and keeps its buffer from file to file.
    bool open(const std::string& path);
    bool isOpen() const { return file_.isOpen(); }
    void close();
    // Why the last open failed, in plain words ("it is a folder").
    const std::string& failure() const { return file_.failure(); }
    // Opens the model at `path` and hands it over as the tools take it: this
    // source, or why there is none.
    md3::ModelFile openModel(const std::string& path) {
        return open(path) ? md3::ModelFile{this, std::string()} : md3::ModelFile{nullptr, failure()};
    }

    // The size taken at open (0 when nothing is open).
    std::int64_t size() const override { return file_.size(); }
    // A file read whole ends where that read ended, should it have shrunk
    // since open.
    bool readAt(std::int64_t position, void* destination, std::size_t bytes) override;

private:
    InputFile file_;
    std::int64_t readWholeLimit_;
    // The file, when it was read whole: `held_` bytes of a buffer of
    // `capacity_`, which is not zero-filled (only bytes read are used).
    std::unique_ptr<unsigned char[]> whole_;
    std::size_t capacity_ = 0;
    std::size_t held_ = 0;
    bool inMemory_ = false;
};

}  // namespace platform
