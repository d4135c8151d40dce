// Reads the PNG screenshots a browser takes, for tests that look at pixels:
// 8 bits a channel, RGB or RGBA, not interlaced; zlib inflates the image
// data and the scanlines are unfiltered here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace md3test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class PngImage {
public:
    // False, with the reason in `error`, when the bytes are not a PNG of that
    // kind.
    bool read(const std::string& bytes, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour at (x, y), from the top left; black outside the image.
    Rgb at(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    int channels_ = 0;
    std::vector<std::uint8_t> pixels_;  // rows top to bottom, without filter bytes
};

}  // namespace md3test
