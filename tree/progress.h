// A line on standard error that shows how far a program has come through its
// models, drawn only where standard error is a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/console.h"

namespace tree {

class Progress {
public:
    // `doing` begins the line: "sidecheck: checked" gives
    // "sidecheck: checked 16 of 584 models", or "sidecheck: checked 16
    // models" when the total is not known (0).
    Progress(std::string doing, std::size_t total)
        : doing_(std::move(doing)), total_(total), shown_(platform::errIsTerminal()) {}
    ~Progress() { hide(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Clears the line where it is drawn, so that the next line printed
    // starts on a clear one; the next step draws it again. Every line that
    // is printed while a Progress lives must come after a hide(): the line
    // is drawn without a line end.
    void hide() {
        if (drawn_) platform::showProgress("");
        drawn_ = false;
    }
    // One more model done.
    void step() {
        ++done_;
        if (shown_ && (done_ % 16 == 0 || done_ == total_)) {
            platform::showProgress(doing_ + " " + std::to_string(done_) +
                                   (total_ == 0 ? std::string() : " of " + std::to_string(total_)) + " models");
            drawn_ = true;
        }
    }

private:
    std::string doing_;
    std::size_t total_;
    bool shown_;
    std::size_t done_ = 0;
    // Whether the line stands on the terminal now.
    bool drawn_ = false;
};

}  // namespace tree
