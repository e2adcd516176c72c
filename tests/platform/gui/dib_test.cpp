/*
 * Checks that Dib reads BMP images of every supported depth, refuses malformed ones with a
 * readable reason, writes pixels back in the file's own format, and survives a round trip through
 * encode and parse. The BMP images are not fixtures on disk. build assembles each one from a
 * BmpSpec: a 14-byte file header, a 40-byte info header, then the optional bit-field masks, the
 * palette and the pixel bytes, in that order. Each test changes only the fields it needs, so a
 * failing case points at a single field.
 */
#include "platform/gui/dib.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace velmora::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the value least significant byte first, as BMP fields are little-endian: 0x1234 becomes
// 0x34, 0x12.
void put16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes the value little-endian in four bytes: 2835 becomes 0x13, 0x0B, 0x00, 0x00.
void put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A BMP file image with a 40-byte header, assembled field by field so that each test can
// state exactly what it breaks.
struct BmpSpec {
    std::int32_t width { 2 };
    std::int32_t height { 2 };
    std::uint16_t bits { 24 };
    std::uint32_t compression { 0 };
    std::uint32_t colours_used { 0 };
    std::vector<std::uint32_t> palette; // 0x00RRGGBB, written as B, G, R, 0
    std::vector<std::uint32_t> masks; // bit fields after the header
    // build adds no row padding, so each row here must already be padded to a multiple of four
    // bytes: a 2-pixel 24-bit row is 6 bytes of colour plus 2 zeros.
    Bytes pixels; // as stored in the file (bottom-up unless height < 0)
    // When empty, the pixel data starts right after the masks and palette. When set, the offset is
    // written as given, so a test can point it anywhere.
    std::optional<std::uint32_t> pixel_offset;
};

Bytes build(BmpSpec const& layout)
{
    Bytes out { 'B', 'M' };
    // Size of everything before the pixels. For a 1-bit image with two palette colours this is 14
    // + 40 + 8 = 62.
    std::uint32_t headers = 14 + 40 + static_cast<std::uint32_t>(layout.masks.size() * 4 + layout.palette.size() * 4);
    put32(out, headers + static_cast<std::uint32_t>(layout.pixels.size()));
    put32(out, 0);
    put32(out, layout.pixel_offset.value_or(headers));
    put32(out, 40);
    // Width and height are written with their bit pattern kept, so a height of -2 becomes
    // 0xFFFFFFFE and marks a top-down image.
    put32(out, static_cast<std::uint32_t>(layout.width));
    put32(out, static_cast<std::uint32_t>(layout.height));
    put16(out, 1);
    put16(out, layout.bits);
    put32(out, layout.compression);
    put32(out, static_cast<std::uint32_t>(layout.pixels.size()));
    put32(out, 2835);
    put32(out, 2835);
    // Written apart from palette.size(), so a test can claim more colours than the palette holds.
    put32(out, layout.colours_used);
    put32(out, 0);
    // Masks come before the palette, straight after the 40-byte header.
    for (auto mask : layout.masks)
        put32(out, mask);
    for (auto colour : layout.palette)
        put32(out, colour);
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    return out;
}

// In every case the image is 2 by 2. Rows are stored bottom-up, so the first stored row is y = 1.
// In the 1-bit case the bottom row is 0x40: bit 7 gives x = 0 index 0 (black) and bit 6 gives x =
// 1 index 1 (white). The top row is 0x80, which makes the top-left pixel white. In the 16-bit
// 5-5-5 case the stored bytes 0x00, 0x7C read as 0x7C00, which is full red, and the 5-bit 31
// scales to 255.
TEST(Dib, ReadsEveryDepthKeepingItAndTheRowOrder)
{
    struct Case {
        char const* what;
        BmpSpec layout;
        ColorRef top_left, top_right, bottom_left;
    };
    Case const cases[] = {
        { "1-bit palette", { .bits = 1, .palette = { 0x000000, 0xFFFFFF }, .pixels = { 0x40, 0, 0, 0, 0x80, 0, 0, 0 } },
            rgb(255, 255, 255), rgb(0, 0, 0), rgb(0, 0, 0) },
        { "4-bit palette",
            { .bits = 4,
                .colours_used = 3,
                .palette = { 0x000000, 0xFF0000, 0x0000FF },
                .pixels = { 0x20, 0, 0, 0, 0x12, 0, 0, 0 } },
            rgb(255, 0, 0), rgb(0, 0, 255), rgb(0, 0, 255) },
        { "8-bit palette",
            { .bits = 8, .colours_used = 2, .palette = { 0x112233, 0x445566 }, .pixels = { 1, 0, 0, 0, 0, 1, 0, 0 } },
            rgb(0x11, 0x22, 0x33), rgb(0x44, 0x55, 0x66), rgb(0x44, 0x55, 0x66) },
        { "16-bit 5-5-5", { .bits = 16, .pixels = { 0x00, 0x7C, 0x1F, 0x00, 0x1F, 0x7C, 0xE0, 0x03 } },
            rgb(255, 0, 255), rgb(0, 255, 0), rgb(255, 0, 0) },
        { "16-bit 5-6-5 bit fields",
            { .bits = 16,
                .compression = 3,
                .masks = { 0xF800, 0x07E0, 0x001F },
                .pixels = { 0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0x1F, 0xF8 } },
            rgb(255, 0, 0), rgb(255, 0, 255), rgb(0, 0, 255) },
        { "24-bit", { .pixels = { 1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0 } }, rgb(9, 8, 7), rgb(12, 11, 10),
            rgb(3, 2, 1) },
        { "24-bit top-down", { .height = -2, .pixels = { 1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0 } },
            rgb(3, 2, 1), rgb(6, 5, 4), rgb(9, 8, 7) },
        { "32-bit", { .bits = 32, .pixels = { 1, 2, 3, 0xAA, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0 } }, rgb(9, 8, 7),
            rgb(12, 11, 10), rgb(3, 2, 1) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto dib = Dib::parse(build(c.layout));
        ASSERT_TRUE(dib) << dib.error();
        // The depth stays that of the file, so reading does not convert to one common format.
        EXPECT_EQ(dib->bits_per_pixel(), c.layout.bits);
        EXPECT_EQ(dib->width(), 2);
        EXPECT_EQ(dib->height(), 2);
        // pixel takes x, then y, with y = 0 the top row whatever the storage order.
        EXPECT_EQ(dib->pixel(0, 0), c.top_left);
        EXPECT_EQ(dib->pixel(1, 0), c.top_right);
        EXPECT_EQ(dib->pixel(0, 1), c.bottom_left);
    }
}

TEST(Dib, RefusesHostileHeadersWithAReason)
{
    struct Case {
        char const* what;
        Bytes file;
        char const* reason;
    };
    auto big = [](std::int32_t width, std::int32_t height) { return build({ .width = width, .height = height }); };
    // 30 bytes end inside the 40-byte info header, which runs from byte 14 to byte 54.
    Bytes truncated = build({});
    truncated.resize(30);
    Bytes wrong_signature = build({});
    wrong_signature[0] = 'P';
    Bytes header_size_99 = build({});
    // Byte 14 is the low byte of the header-size field, which build sets to 40.
    header_size_99[14] = 99;
    // Worked sizes for the cases below. At 24 bits, 200 x 200 needs 600 bytes per row but only 3
    // are present. An offset of 20 lies inside the 54 header bytes. A 1-bit image can index only 2
    // colours, yet claims 3. A 200-colour palette needs 800 bytes and none follow. A 16384 x 16384
    // image keeps each side within the per-side limit, but its total is refused.
    Case const cases[] = {
        { "empty", {}, "too short" },
        { "cut header", truncated, "ends past the file" },
        { "signature", wrong_signature, "not a BMP" },
        { "header size", header_size_99, "unknown bitmap header size 99" },
        { "RLE8", build({ .bits = 8, .compression = 1, .palette = { 0 }, .pixels = { 0, 0 } }), "run-length" },
        { "RLE4", build({ .bits = 4, .compression = 2, .palette = { 0 }, .pixels = { 0, 0 } }), "run-length" },
        { "PNG inside", build({ .compression = 5 }), "PNG" },
        { "zero width", big(0, 2), "no area" },
        { "zero height", big(2, 0), "no area" },
        { "0 x 0", big(0, 0), "no area" },
        { "100000 x 100000", big(100000, 100000), "exceeds the 16384-pixel limit" },
        { "most negative height", big(2, INT32_MIN), "exceeds" },
        { "too many pixels", big(16384, 16384), "exceeds the limit" },
        { "pixels past the end", build({ .width = 200, .height = 200, .pixels = { 1, 2, 3 } }), "ends past the file" },
        { "offset past the end", build({ .pixels = Bytes(16), .pixel_offset = 0xFFFFFFF0u }), "ends past the file" },
        { "offset inside the headers", build({ .pixels = Bytes(16), .pixel_offset = 20 }), "inside the" },
        { "depth 7", build({ .bits = 7 }), "unsupported depth" },
        { "palette too large", build({ .bits = 1, .colours_used = 3, .palette = { 0, 0, 0 }, .pixels = Bytes(8) }),
            "palette of 3 colours" },
        { "palette past the end", build({ .bits = 8, .colours_used = 200, .pixels = {} }), "palette of 200" },
        { "bit fields for 24 bits",
            build({ .compression = 3, .masks = { 0xFF, 0xFF00, 0xFF0000 }, .pixels = Bytes(16) }), "bit fields given" },
        { "overlapping bit fields",
            build({ .bits = 16, .compression = 3, .masks = { 0xF800, 0x0FE0, 0x001F }, .pixels = Bytes(8) }),
            "overlap" },
        { "split bit field",
            build({ .bits = 16, .compression = 3, .masks = { 0xF001, 0x07E0, 0x001E }, .pixels = Bytes(8) }),
            "unusable" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto dib = Dib::parse(c.file);
        ASSERT_FALSE(dib);
        // The error only has to contain the phrase, so the full wording can change without
        // breaking the test.
        EXPECT_NE(dib.error().find(c.reason), std::string::npos) << dib.error();
    }
}

TEST(Dib, WritesPixelsBackInTheirOwnLayout)
{
    auto dib = Dib::parse(build({ .bits = 32, .pixels = { 1, 2, 3, 0xAA, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0 } }));
    ASSERT_TRUE(dib);
    // (0, 1) is the bottom-left pixel. row(1) takes the same top-origin y, so its first four bytes
    // are that pixel's B, G, R and fourth byte.
    ASSERT_TRUE(dib->set_pixel(0, 1, rgb(0x10, 0x20, 0x30)));
    auto row = dib->row(1);
    EXPECT_EQ((Bytes { row[0], row[1], row[2], row[3] }), (Bytes { 0x30, 0x20, 0x10, 0xAA })); // fourth byte kept

    auto wide
        = Dib::parse(build({ .bits = 16, .compression = 3, .masks = { 0xF800, 0x07E0, 0x001F }, .pixels = Bytes(8) }));
    ASSERT_TRUE(wide);
    wide->set_pixel(1, 0, rgb(255, 0, 255));
    EXPECT_EQ(wide->pixel(1, 0), rgb(255, 0, 255));
    // 0xF81F is full red plus full blue under the 5-6-5 masks, stored in bytes 2 and 3 of the row,
    // which belong to x = 1.
    EXPECT_EQ(wide->row(0)[2] | wide->row(0)[3] << 8, 0xF81F);

    auto palette = Dib::parse(build({ .bits = 8, .colours_used = 1, .palette = { 0 }, .pixels = Bytes(8) }));
    ASSERT_TRUE(palette);
    // A direct colour cannot be written into a palette image, so set_pixel returns false.
    EXPECT_FALSE(palette->set_pixel(0, 0, rgb(1, 2, 3)));
    // x = 2 is one past the right edge of the 2-pixel-wide image.
    EXPECT_FALSE(dib->set_pixel(2, 0, 0));
}

TEST(Dib, EncodesWhatItReads)
{
    for (int bits : { 16, 24, 32 }) {
        SCOPED_TRACE(bits);
        Dib dib = Dib::create(5, 3, bits);
        ASSERT_FALSE(dib.is_null());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                dib.set_pixel(x, y, rgb(x * 50, y * 100, 255 - x * 40));
        auto again = Dib::parse(dib.encode());
        ASSERT_TRUE(again) << again.error();
        EXPECT_EQ(again->bits_per_pixel(), bits);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(again->pixel(x, y), dib.pixel(x, y)) << x << "," << y;
    }
    // The stored bottom row 0x10 gives index 1 at (0, 1), and the top row 0x01 gives index 0 at
    // (0, 0) and index 1 at (1, 0). The encoded copy must keep both the 4-bit depth and the
    // palette.
    auto palette = Dib::parse(build({ .bits = 4,
        .colours_used = 2,
        .palette = { 0x102030, 0xA0B0C0 },
        .pixels = { 0x10, 0, 0, 0, 0x01, 0, 0, 0 } }));
    ASSERT_TRUE(palette);
    auto again = Dib::parse(palette->encode());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bits_per_pixel(), 4);
    EXPECT_EQ(again->pixel(0, 0), rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(again->pixel(1, 0), rgb(0xA0, 0xB0, 0xC0));
    EXPECT_EQ(again->pixel(0, 1), rgb(0xA0, 0xB0, 0xC0));
}

TEST(Dib, PaletteIndexBeyondThePaletteReadsBlack)
{
    auto dib = Dib::parse(
        build({ .bits = 8, .colours_used = 1, .palette = { 0xFFFFFF }, .pixels = { 0, 9, 0, 0, 0, 0, 0, 0 } }));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->pixel(0, 1), rgb(255, 255, 255));
    EXPECT_EQ(dib->pixel(1, 1), 0u);
    // A coordinate outside the image also reads as 0.
    EXPECT_EQ(dib->pixel(-1, 0), 0u);
}

} // namespace
} // namespace velmora::platform
