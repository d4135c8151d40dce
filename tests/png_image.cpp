/*
 * Turns the bytes of a PNG into rows of plain colour bytes that a test can ask for by position.
 * Reading first walks the chunks, taking the size and format from the header and joining the
 * compressed pieces, then inflates the joined data in one go and undoes each row's filter. The
 * rows are rebuilt from the top down and from left to right, because a byte's prediction uses
 * neighbours that are already restored.
 */
#include "tests/png_image.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace md3test {
namespace {

// The caller makes sure that four bytes are there. The cast through unsigned char keeps a byte
// such as 0x89 from being sign-extended over the higher bits.
std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    return byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
}

// Picks the neighbour nearest to left + up - upLeft; ties go to left, then up. For 10, 20 and 15
// the estimate is 15, so upLeft wins.
int paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

}  // namespace

bool PngImage::read(const std::string& bytes, std::string& error) {
    static const char kSignature[] = "\x89PNG\r\n\x1A\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) {
        error = "not a PNG";
        return false;
    }
    std::string compressed;
    bool header = false;
    // Twelve bytes are a chunk's length, type and CRC, so an empty chunk still fits and the
    // subtraction in the length check cannot wrap.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        if (length > bytes.size() - at - 12) {
            error = "a chunk runs past the end";
            return false;
        }
        const std::size_t data = at + 8;
        if (type == "IHDR") {
            if (length < 13) {
                error = "a short header";
                return false;
            }
            // A size of 2^31 or more turns negative here and is refused below with zero.
            width_ = static_cast<int>(bigEndian(bytes, data));
            height_ = static_cast<int>(bigEndian(bytes, data + 4));
            const int depth = static_cast<unsigned char>(bytes[data + 8]);
            const int colour = static_cast<unsigned char>(bytes[data + 9]);
            const int interlace = static_cast<unsigned char>(bytes[data + 12]);
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0 || width_ <= 0 || height_ <= 0 ||
                width_ > 16384 || height_ > 16384) {
                error = "not 8-bit RGB or RGBA without interlacing";
                return false;
            }
            channels_ = colour == 2 ? 3 : 4;
            header = true;
        } else if (type == "IDAT") {
            // The pieces form one zlib stream that may be cut anywhere, so they are inflated only
            // once joined.
            compressed.append(bytes, data, length);
        } else if (type == "IEND") {
            break;
        }
        at = data + length + 4;  // and the CRC
    }
    if (!header) {
        error = "no header";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels_);
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(height_));
    uLongf size = static_cast<uLongf>(raw.size());
    // A stream that ends early can still return Z_OK, which is why the size is compared too.
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        size != raw.size()) {
        error = "the image data does not inflate to the image's size";
        return false;
    }
    pixels_.assign(stride * static_cast<std::size_t>(height_), 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height_); ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        std::uint8_t* row = &pixels_[y * stride];
        const std::uint8_t* above = y > 0 ? &pixels_[(y - 1) * stride] : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // The same channel one pixel back; neighbours outside the image count as 0.
            const int left = i >= static_cast<std::size_t>(channels_) ? row[i - channels_] : 0;
            const int up = above != nullptr ? above[i] : 0;
            const int upLeft = above != nullptr && i >= static_cast<std::size_t>(channels_) ? above[i - channels_] : 0;
            int predicted;
            switch (filter) {
            case 0:
                predicted = 0;
                break;
            case 1:
                predicted = left;
                break;
            case 2:
                predicted = up;
                break;
            case 3:
                predicted = (left + up) / 2;
                break;
            case 4:
                predicted = paeth(left, up, upLeft);
                break;
            default:
                error = "an unknown filter";
                return false;
            }
            // The sum wraps modulo 256: 200 + 100 gives 44.
            row[i] = static_cast<std::uint8_t>(in[i] + predicted);
        }
    }
    return true;
}

Rgb PngImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    // With width 10 and 4 channels, (3, 2) starts at byte 92; alpha is left out.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
        static_cast<std::size_t>(channels_);
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

}  // namespace md3test
