#pragma once
// A device-independent bitmap: the pixels of a Windows BMP file kept at their own depth (1, 4
// and 8 bits with a palette, 16 bits as 5-5-5 or bit fields, 24 and 32 bits), so that a colour
// theme rewrites the very pixels the file holds. Rows are kept top-down whatever the file's
// order; the row stride is the file's ((width x bits + 31) / 32) x 4 bytes.
//
// The loader refuses, with a reason, what a hostile or broken file can make dangerous: sizes
// that overflow, headers or pixel data past the end of the file, absurd dimensions, palettes
// larger than the depth allows, and compressed (RLE, JPEG, PNG) pixel data.

#include "platform/gui/color.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace velmora::platform {

class Dib {
public:
    // Limits that keep a skin bitmap (and its 32-bit drawing copy) within reason.
    static constexpr int max_dimension = 16384;
    static constexpr std::int64_t max_pixels = 16 * 1024 * 1024;
    static constexpr std::uintmax_t max_file_size = 128 * 1024 * 1024;

    // One colour channel of a 16- or 32-bit pixel: where its bits sit and how many there are.
    struct Channel {
        int shift { 0 };
        int bits { 0 };
        friend bool operator==(Channel, Channel) = default;
    };

    static std::expected<Dib, std::string> load(std::filesystem::path const&);
    static std::expected<Dib, std::string> parse(std::span<std::uint8_t const> file);

    // A blank (black) bitmap of 16 (5-5-5), 24 or 32 bits; other depths give an empty Dib.
    static Dib create(int width, int height, int bits_per_pixel);

    Dib() = default;

    bool is_null() const { return m_width == 0; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bits_per_pixel() const { return m_bits_per_pixel; }
    int stride() const { return m_stride; }
    bool has_palette() const { return m_bits_per_pixel <= 8; }
    std::vector<ColorRef> const& palette() const { return m_palette; }
    Channel red_channel() const { return m_red; }
    Channel green_channel() const { return m_green; }
    Channel blue_channel() const { return m_blue; }

    std::span<std::uint8_t> row(int y);
    std::span<std::uint8_t const> row(int y) const;
    std::span<std::uint8_t> pixels() { return m_pixels; }
    std::span<std::uint8_t const> pixels() const { return m_pixels; }

    // The colour of a pixel (a palette index out of the palette reads as black). Coordinates
    // outside the bitmap read as black too.
    ColorRef pixel(int x, int y) const;
    // Writes a colour into a 16-, 24- or 32-bit pixel in the pixel's own layout (the unused
    // byte of a 32-bit pixel is kept). False for palette depths and outside coordinates.
    bool set_pixel(int x, int y, ColorRef);

    // The pixels as 0xFFRRGGBB words, row by row, top row first (what Qt's 32-bit images hold).
    std::vector<std::uint32_t> to_argb() const;

    // A BMP file image: bottom-up rows, a 40-byte header, the palette or bit fields as needed.
    std::vector<std::uint8_t> encode() const;
    std::expected<void, std::string> save(std::filesystem::path const&) const;

private:
    friend class DibParser;

    int m_width { 0 };
    int m_height { 0 };
    int m_bits_per_pixel { 0 };
    int m_stride { 0 };
    Channel m_red;
    Channel m_green;
    Channel m_blue;
    std::vector<ColorRef> m_palette;
    std::vector<std::uint8_t> m_pixels;
};

} // namespace velmora::platform
