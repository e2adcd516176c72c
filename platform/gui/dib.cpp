/*
 * Reads, edits and writes BMP images held as Dib objects. Dib::load reads the file and hands its
 * bytes to DibParser, which fills a Dib as its friend. The parser checks the headers, depth,
 * compression and dimensions, reads bit fields and palette while advancing the end of the headers,
 * then bounds the pixel data and copies its rows top-down. pixel() and set_pixel() decode and
 * encode single pixels by depth using each channel's shift and width, and to_argb() builds Qt
 * pixel words from them. encode() writes a bottom-up file with a 40-byte header, which save()
 * stores.
 */
#include "platform/gui/dib.h"

#include "common/file_io.h"
#include "common/text_format.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

namespace velmora::platform {
namespace {

// Values of the header's compression field. Only BiRgb, BiBitfields and BiAlphaBitfields are
// accepted; the others are named so that each refusal can say what it found.
enum Compression : std::uint32_t {
    BiRgb = 0,
    BiRle8 = 1,
    BiRle4 = 2,
    BiBitfields = 3,
    BiJpeg = 4,
    BiPng = 5,
    BiAlphaBitfields = 6,
};

// The file header holds 'BM', the file size, reserved bytes and, at byte 10, the pixel offset. A
// 12-byte core header stores 16-bit dimensions; the 40-byte info header and the larger ones store
// 32-bit ones.
constexpr std::size_t file_header_size = 14;
constexpr std::uint32_t core_header_size = 12;
constexpr std::uint32_t info_header_size = 40;

// Little-endian, as every BMP field is. The parser checks beforehand that the bytes read lie
// inside the file.
std::uint16_t read_u16(std::span<std::uint8_t const> data, std::size_t at)
{
    return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

std::uint32_t read_u32(std::span<std::uint8_t const> data, std::size_t at)
{
    return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8
        | static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
}

void write_u16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void write_u32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Rows are padded to a multiple of four bytes. Width 3 at 24 bits gives (72 + 31) / 32 x 4 = 12
// bytes, 9 of them pixels. Width 10 at 1 bit gives (10 + 31) / 32 x 4 = 4 bytes. The 64-bit
// arithmetic keeps the product from overflowing.
std::int64_t row_stride(std::int64_t width, int bits_per_pixel)
{
    return (width * bits_per_pixel + 31) / 32 * 4;
}

// An n-bit channel value spread over 8 bits by repeating its bits, so that the largest value
// becomes 255 and magenta stored in 5-5-5 still reads as (255, 0, 255).
int expand_channel(std::uint32_t value, int bits)
{
    // Channels of 8 bits or more keep their top 8 bits.
    if (bits >= 8)
        return static_cast<int>(value >> (bits - 8) & 0xFF);
    // The value is put at the top of a byte and repeated below itself. A 5-bit 31 gives 248 | 7 =
    // 255, a 5-bit 16 gives 128 | 4 = 132, and a 1-bit 1 fills all eight bits.
    std::uint32_t result = 0;
    for (int filled = 0; filled < 8; filled += bits)
        result |= value << (8 - bits) >> filled;
    return static_cast<int>(result & 0xFF);
}

std::uint32_t pack_channel(int value, Dib::Channel channel)
{
    // This is the reverse of expand_channel: the low bits are dropped, so 255 in a 5-bit channel
    // becomes 31, which is then shifted into place. The parser and create() keep channel widths
    // between 1 and 8, so the shift is never negative.
    std::uint32_t reduced = static_cast<std::uint32_t>(value & 0xFF) >> (8 - channel.bits);
    return reduced << channel.shift;
}

// The bits a channel occupies: { 10, 5 } gives 0x7C00.
std::uint32_t channel_mask(Dib::Channel channel)
{
    return ((1u << channel.bits) - 1) << channel.shift;
}

} // namespace

// Reads the headers of a BMP file image and checks every size against the bytes at hand.
class DibParser {
public:
    // Only a view is kept, so the bytes must outlive parse().
    explicit DibParser(std::span<std::uint8_t const> file)
        : m_file(file)
    { }

    // The checks run from the fixed file header outward, so every later read is already known to
    // lie inside the file. The result is moved out of m_dib, which is why Dib::parse builds a
    // fresh parser for each call.
    std::expected<Dib, std::string> parse()
    {
        // 26 bytes cover the file header and a core header: enough for the pixel offset, the
        // header size and the core fields.
        if (m_file.size() < file_header_size + core_header_size)
            return fail(common::printf_string("file of %zu bytes is too short for a bitmap header", m_file.size()));
        if (m_file[0] != 'B' || m_file[1] != 'M')
            return fail("not a BMP file (no \"BM\" signature)");
        std::uint32_t pixel_offset = read_u32(m_file, 10);
        std::uint32_t header_size = read_u32(m_file, file_header_size);
        // The accepted sizes are 12 (core), 40 (info), the extended 52- and 56-byte forms, and 108
        // and 124 (versions 4 and 5).
        if (header_size != core_header_size && header_size != info_header_size && header_size != 52 && header_size != 56
            && header_size != 108 && header_size != 124)
            return fail(common::printf_string("unknown bitmap header size %u", header_size));
        // From here on, every header field read below lies inside the file.
        if (file_header_size + header_size > m_file.size())
            return fail(common::printf_string(
                "bitmap header of %u bytes ends past the file's %zu bytes", header_size, m_file.size()));

        std::int64_t width = 0;
        std::int64_t height = 0;
        std::uint32_t compression = BiRgb;
        std::uint32_t colours_used = 0;
        std::size_t at = file_header_size + 4;
        if (header_size == core_header_size) {
            // The core header's dimensions are unsigned, so its rows are always bottom-up. The
            // depth sits after the plane count at +4.
            width = read_u16(m_file, at);
            height = read_u16(m_file, at + 2);
            m_dib.m_bits_per_pixel = read_u16(m_file, at + 6);
        } else {
            // Info headers store signed 32-bit dimensions. A negative height marks top-down rows:
            // -20 means 20 rows, top row first.
            width = static_cast<std::int32_t>(read_u32(m_file, at));
            height = static_cast<std::int32_t>(read_u32(m_file, at + 4));
            m_dib.m_bits_per_pixel = read_u16(m_file, at + 10);
            compression = read_u32(m_file, at + 12);
            colours_used = read_u32(m_file, at + 28);
        }
        bool top_down = height < 0;
        height = top_down ? -height : height;

        int bits = m_dib.m_bits_per_pixel;
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return fail(common::printf_string("unsupported depth of %d bits per pixel", bits));
        if (compression == BiRle8 || compression == BiRle4)
            return fail("run-length compressed bitmaps are not supported");
        if (compression == BiJpeg || compression == BiPng)
            return fail("bitmaps with embedded JPEG or PNG data are not supported");
        if (compression != BiRgb && compression != BiBitfields && compression != BiAlphaBitfields)
            return fail(common::printf_string("unknown compression %u", compression));
        // Bit fields describe direct 16- and 32-bit pixels only.
        if (compression != BiRgb && bits != 16 && bits != 32)
            return fail(common::printf_string("bit fields given for a %d-bit bitmap", bits));
        if (width <= 0 || height <= 0)
            return fail(common::printf_string("bitmap of %lld x %lld pixels has no area", static_cast<long long>(width),
                static_cast<long long>(height)));
        if (width > Dib::max_dimension || height > Dib::max_dimension)
            return fail(common::printf_string("bitmap of %lld x %lld pixels exceeds the %d-pixel limit",
                static_cast<long long>(width), static_cast<long long>(height), Dib::max_dimension));
        // Both sides are at most 16384 here, so the 64-bit product cannot overflow. A 16384 x
        // 16384 bitmap passes the dimension check but fails this one.
        if (width * height > Dib::max_pixels)
            return fail(common::printf_string("bitmap of %lld x %lld pixels exceeds the limit of %lld pixels",
                static_cast<long long>(width), static_cast<long long>(height),
                static_cast<long long>(Dib::max_pixels)));
        m_dib.m_width = static_cast<int>(width);
        m_dib.m_height = static_cast<int>(height);

        // after_header marks the end of everything before the pixels. read_channels moves it past
        // masks that follow a 40-byte header, then read_palette moves it past the palette, which
        // comes after the masks. The pixel offset is checked against it.
        std::size_t after_header = file_header_size + header_size;
        if (auto channels = read_channels(compression, header_size, after_header); !channels)
            return std::unexpected(channels.error());
        if (auto palette = read_palette(header_size, colours_used, after_header); !palette)
            return std::unexpected(palette.error());

        // With the limits above, stride x height stays near 64 MB at most, so both fit their later
        // int and size_t casts.
        std::int64_t stride = row_stride(width, bits);
        std::int64_t pixel_bytes = stride * height;
        if (pixel_offset < after_header)
            return fail(common::printf_string(
                "pixel data offset %u lies inside the %zu-byte headers", pixel_offset, after_header));
        // The sum is taken in 64 bits, so a pixel offset near 4 GB cannot wrap past the check.
        if (static_cast<std::int64_t>(pixel_offset) + pixel_bytes > static_cast<std::int64_t>(m_file.size()))
            return fail(common::printf_string("pixel data of %lld bytes at offset %u ends past the file's %zu bytes",
                static_cast<long long>(pixel_bytes), pixel_offset, m_file.size()));

        m_dib.m_stride = static_cast<int>(stride);
        m_dib.m_pixels.resize(static_cast<std::size_t>(pixel_bytes));
        auto source = m_file.subspan(pixel_offset, static_cast<std::size_t>(pixel_bytes));
        // Rows are reordered to top-down: for a bottom-up file of height 3, row 0 comes from the
        // file's row 2.
        for (int y = 0; y < m_dib.m_height; ++y) {
            int file_row = top_down ? y : m_dib.m_height - 1 - y;
            std::memcpy(m_dib.m_pixels.data() + static_cast<std::size_t>(y) * m_dib.m_stride,
                source.data() + static_cast<std::size_t>(file_row) * m_dib.m_stride, m_dib.m_stride);
        }
        return std::move(m_dib);
    }

private:
    static std::unexpected<std::string> fail(std::string reason) { return std::unexpected(std::move(reason)); }

    // Uncompressed 16-bit pixels are 5-5-5 with the top bit unused; uncompressed 24- and 32-bit
    // ones are 8-8-8 with blue lowest. Palette depths leave the channels at zero, and the
    // remaining cases read and validate three masks.
    std::expected<void, std::string> read_channels(
        std::uint32_t compression, std::uint32_t header_size, std::size_t& after_header)
    {
        int bits = m_dib.m_bits_per_pixel;
        if (bits == 16 && compression == BiRgb) {
            m_dib.m_red = { 10, 5 };
            m_dib.m_green = { 5, 5 };
            m_dib.m_blue = { 0, 5 };
            return {};
        }
        if (bits == 24 || (bits == 32 && compression == BiRgb)) {
            m_dib.m_red = { 16, 8 };
            m_dib.m_green = { 8, 8 };
            m_dib.m_blue = { 0, 8 };
            return {};
        }
        if (bits < 16)
            return {};
        // Bit fields: inside a version 4 or 5 header, or right after a 40-byte one.
        std::size_t masks_at = file_header_size + info_header_size;
        if (header_size == info_header_size) {
            std::size_t mask_bytes = compression == BiAlphaBitfields ? 16 : 12;
            if (masks_at + mask_bytes > m_file.size())
                return fail("bit fields end past the end of the file");
            after_header += mask_bytes;
        }
        std::uint32_t masks[3]
            = { read_u32(m_file, masks_at), read_u32(m_file, masks_at + 4), read_u32(m_file, masks_at + 8) };
        Dib::Channel* channels[3] = { &m_dib.m_red, &m_dib.m_green, &m_dib.m_blue };
        std::uint32_t seen = 0;
        for (int i = 0; i < 3; ++i) {
            std::uint32_t mask = masks[i];
            if (bits == 16 && mask > 0xFFFF)
                return fail(common::printf_string("bit field %#x lies outside a 16-bit pixel", mask));
            // Mask 0x7C00 gives shift 10 and width 5, and 0x7C00 >> 10 = 0x1F is five contiguous
            // ones. A gapped mask such as 0x0F0F fails, and a width over 8 is refused because
            // pack_channel shifts by 8 minus the width.
            int shift = mask == 0 ? 0 : std::countr_zero(mask);
            int width = std::popcount(mask);
            if (mask == 0 || width > 8 || (mask >> shift) != (1u << width) - 1)
                return fail(common::printf_string("unusable colour bit field %#x", mask));
            // seen gathers the earlier masks, so shared bits are refused.
            if (seen & mask)
                return fail("colour bit fields overlap");
            seen |= mask;
            *channels[i] = { shift, width };
        }
        return {};
    }

    // A colours-used count of 0 means the full 2 to the power of the depth: 2, 16 or 256 entries.
    // The count is at most 256, so the size product stays small.
    std::expected<void, std::string> read_palette(
        std::uint32_t header_size, std::uint32_t colours_used, std::size_t& after_header)
    {
        int bits = m_dib.m_bits_per_pixel;
        if (bits > 8)
            return {}; // a colour table for direct depths only hints at a display palette
        std::uint32_t most = 1u << bits;
        std::uint32_t count = colours_used == 0 ? most : colours_used;
        if (count > most)
            return fail(common::printf_string("palette of %u colours for a %d-bit bitmap", count, bits));
        // Core headers store 3-byte entries; the others add a spare fourth byte.
        std::size_t entry_size = header_size == core_header_size ? 3 : 4;
        if (after_header + count * entry_size > m_file.size())
            return fail(
                common::printf_string("palette of %u colours ends past the file's %zu bytes", count, m_file.size()));
        m_dib.m_palette.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::size_t entry = after_header + i * entry_size;
            // Entries are stored blue, green, red.
            m_dib.m_palette.push_back(rgb(m_file[entry + 2], m_file[entry + 1], m_file[entry]));
        }
        // Moves the header end past the palette, so the pixel offset check accounts for it.
        after_header += count * entry_size;
        return {};
    }

    std::span<std::uint8_t const> m_file;
    Dib m_dib;
};

std::expected<Dib, std::string> Dib::parse(std::span<std::uint8_t const> file)
{
    return DibParser(file).parse();
}

// Reads at most max_file_size bytes, which the message states as 128 MB. A missing file gets its
// own reason, and parse errors are prefixed with the path.
std::expected<Dib, std::string> Dib::load(std::filesystem::path const& path)
{
    auto bytes = common::read_whole_file(path, max_file_size);
    if (!bytes)
        return std::unexpected(common::printf_string(bytes.error() == common::ReadFailure::Missing
                ? "cannot read %s: no such file"
                : "cannot read %s: not a readable file of at most 128 MB",
            path.c_str()));
    auto dib = parse({ reinterpret_cast<std::uint8_t const*>(bytes->data()), bytes->size() });
    if (!dib)
        return std::unexpected(common::printf_string("%s: %s", path.c_str(), dib.error().c_str()));
    return dib;
}

// Invalid sizes or depths return a default Dib, whose width 0 makes is_null() true. The channels
// match the layouts encode() treats as standard, so a created bitmap is saved without bit fields.
Dib Dib::create(int width, int height, int bits_per_pixel)
{
    Dib dib;
    if (width <= 0 || height <= 0 || width > max_dimension || height > max_dimension
        || static_cast<std::int64_t>(width) * height > max_pixels)
        return dib;
    if (bits_per_pixel == 16) {
        dib.m_red = { 10, 5 };
        dib.m_green = { 5, 5 };
        dib.m_blue = { 0, 5 };
    } else if (bits_per_pixel == 24 || bits_per_pixel == 32) {
        dib.m_red = { 16, 8 };
        dib.m_green = { 8, 8 };
        dib.m_blue = { 0, 8 };
    } else {
        return dib;
    }
    dib.m_width = width;
    dib.m_height = height;
    dib.m_bits_per_pixel = bits_per_pixel;
    dib.m_stride = static_cast<int>(row_stride(width, bits_per_pixel));
    dib.m_pixels.assign(static_cast<std::size_t>(dib.m_stride) * height, 0);
    return dib;
}

// y is not checked here; callers keep it between 0 and height - 1.
std::span<std::uint8_t> Dib::row(int y)
{
    return std::span(m_pixels).subspan(static_cast<std::size_t>(y) * m_stride, m_stride);
}

std::span<std::uint8_t const> Dib::row(int y) const
{
    return std::span(m_pixels).subspan(static_cast<std::size_t>(y) * m_stride, m_stride);
}

ColorRef Dib::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    std::uint8_t const* line = m_pixels.data() + static_cast<std::size_t>(y) * m_stride;
    // A palette read from the file may be shorter than the depth allows, so larger indices read as
    // black.
    auto from_palette = [&](unsigned index) { return index < m_palette.size() ? m_palette[index] : ColorRef { 0 }; };
    switch (m_bits_per_pixel) {
    case 1:
        // The leftmost pixel is the byte's top bit: x = 10 reads byte 1, bit 7 - 2 = 5.
        return from_palette(line[x / 8] >> (7 - x % 8) & 1);
    case 4:
        // The first pixel of each byte is its high nibble.
        return from_palette(line[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF);
    case 8:
        return from_palette(line[x]);
    case 24:
        return rgb(line[x * 3 + 2], line[x * 3 + 1], line[x * 3]);
    case 16:
    case 32: {
        // The pixel word is read little-endian. Each channel is cut out by its shift and width and
        // widened to 8 bits by expand_channel.
        std::uint32_t value = m_bits_per_pixel == 16
            ? static_cast<std::uint32_t>(line[x * 2] | line[x * 2 + 1] << 8)
            : static_cast<std::uint32_t>(line[x * 4]) | static_cast<std::uint32_t>(line[x * 4 + 1]) << 8
                | static_cast<std::uint32_t>(line[x * 4 + 2]) << 16 | static_cast<std::uint32_t>(line[x * 4 + 3]) << 24;
        auto channel = [&](Channel c) { return expand_channel(value >> c.shift & ((1u << c.bits) - 1), c.bits); };
        return rgb(channel(m_red), channel(m_green), channel(m_blue));
    }
    default:
        return 0;
    }
}

bool Dib::set_pixel(int x, int y, ColorRef color)
{
    // Palette depths are refused because no palette index is chosen for a colour.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || has_palette())
        return false;
    std::uint8_t* line = m_pixels.data() + static_cast<std::size_t>(y) * m_stride;
    if (m_bits_per_pixel == 24) {
        line[x * 3] = static_cast<std::uint8_t>(blue_of(color));
        line[x * 3 + 1] = static_cast<std::uint8_t>(green_of(color));
        line[x * 3 + 2] = static_cast<std::uint8_t>(red_of(color));
        return true;
    }
    // Bits outside every channel are kept, such as the top bit of a 5-5-5 pixel or the spare byte
    // of a 32-bit one. For magenta in 5-5-5, red 255 >> 3 = 31 goes to shift 10 and blue 31 to
    // shift 0, so packed is 0x7C1F.
    std::uint32_t kept_mask = ~(channel_mask(m_red) | channel_mask(m_green) | channel_mask(m_blue));
    std::uint32_t packed = pack_channel(red_of(color), m_red) | pack_channel(green_of(color), m_green)
        | pack_channel(blue_of(color), m_blue);
    if (m_bits_per_pixel == 16) {
        std::uint32_t old = static_cast<std::uint32_t>(line[x * 2] | line[x * 2 + 1] << 8);
        std::uint32_t value = (old & kept_mask) | packed;
        line[x * 2] = static_cast<std::uint8_t>(value);
        line[x * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
    } else {
        std::uint8_t* p = line + x * 4;
        std::uint32_t old = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8
            | static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        std::uint32_t value = (old & kept_mask) | packed;
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return true;
}

// 24-bit rows are converted inline. Other depths go through pixel(), which handles palettes,
// channel layouts and widening. Rows are kept top-down, so the output starts with the top row.
std::vector<std::uint32_t> Dib::to_argb() const
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(m_width) * m_height);
    std::uint32_t* target = out.data();
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t const* line = m_pixels.data() + static_cast<std::size_t>(y) * m_stride;
        if (m_bits_per_pixel == 24) {
            for (int x = 0; x < m_width; ++x, line += 3)
                *target++ = 0xFF000000u | static_cast<std::uint32_t>(line[2]) << 16
                    | static_cast<std::uint32_t>(line[1]) << 8 | line[0];
        } else {
            for (int x = 0; x < m_width; ++x)
                *target++ = platform::to_argb(pixel(x, y));
        }
    }
    return out;
}

std::vector<std::uint8_t> Dib::encode() const
{
    std::vector<std::uint8_t> out;
    if (is_null())
        return out;
    // These are the layouts an uncompressed header implies: 5-5-5 for 16 bits and blue-low 8-8-8
    // for 32. Any other 16- or 32-bit layout is written as BiBitfields with three masks after the
    // header; 24-bit images never use them.
    bool standard_channels = m_bits_per_pixel == 16
        ? m_red == Channel { 10, 5 } && m_green == Channel { 5, 5 } && m_blue == Channel { 0, 5 }
        : m_red == Channel { 16, 8 } && m_green == Channel { 8, 8 } && m_blue == Channel { 0, 8 };
    bool bit_fields = (m_bits_per_pixel == 16 || m_bits_per_pixel == 32) && !standard_channels;
    // A 2 x 2 24-bit bitmap has no table and a stride of 8, so its pixels start at 14 + 40 = 54
    // and the file is 54 + 16 = 70 bytes.
    std::size_t table_size = has_palette() ? m_palette.size() * 4 : bit_fields ? 12 : 0;
    std::uint32_t pixel_offset = static_cast<std::uint32_t>(file_header_size + info_header_size + table_size);
    std::uint32_t file_size = pixel_offset + static_cast<std::uint32_t>(m_pixels.size());
    out.reserve(file_size);
    out.push_back('B');
    out.push_back('M');
    write_u32(out, file_size);
    write_u32(out, 0);
    write_u32(out, pixel_offset);
    write_u32(out, info_header_size);
    write_u32(out, static_cast<std::uint32_t>(m_width));
    write_u32(out, static_cast<std::uint32_t>(m_height)); // positive: bottom-up rows
    write_u16(out, 1);
    write_u16(out, static_cast<std::uint16_t>(m_bits_per_pixel));
    write_u32(out, bit_fields ? BiBitfields : BiRgb);
    write_u32(out, static_cast<std::uint32_t>(m_pixels.size()));
    write_u32(out, 2835); // 72 dots per inch
    write_u32(out, 2835);
    // Colours used is the palette's actual size; the important-colours count of 0 that follows
    // means all of them.
    write_u32(out, has_palette() ? static_cast<std::uint32_t>(m_palette.size()) : 0);
    write_u32(out, 0);
    if (has_palette()) {
        for (ColorRef color : m_palette) {
            out.push_back(static_cast<std::uint8_t>(blue_of(color)));
            out.push_back(static_cast<std::uint8_t>(green_of(color)));
            out.push_back(static_cast<std::uint8_t>(red_of(color)));
            out.push_back(0);
        }
    } else if (bit_fields) {
        write_u32(out, channel_mask(m_red));
        write_u32(out, channel_mask(m_green));
        write_u32(out, channel_mask(m_blue));
    }
    // Rows are kept top-down, so writing them last to first gives the bottom-up order that the
    // positive height declares.
    for (int y = m_height - 1; y >= 0; --y) {
        auto line = row(y);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// A null Dib encodes to no bytes and is refused; a failed write yields an error naming the path.
std::expected<void, std::string> Dib::save(std::filesystem::path const& path) const
{
    auto bytes = encode();
    if (bytes.empty())
        return std::unexpected("cannot save an empty bitmap");
    if (!common::write_file_atomically(path, { reinterpret_cast<char const*>(bytes.data()), bytes.size() }))
        return std::unexpected(common::printf_string("cannot write %s", path.c_str()));
    return {};
}

} // namespace velmora::platform
