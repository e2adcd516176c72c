// Writes small BMP files of every depth the loader reads, as seeds for the BMP fuzz target:
//   velmora-bmp-seeds DIR

#include "platform/gui/dib.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Appends the value in little-endian order, low byte first, as the BMP header fields require.
void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 3 x 2 palette bitmap of the given depth, written field by field.
std::vector<std::uint8_t> palette_bitmap(int bits, bool top_down)
{
    // One bit gives 2 palette entries, while 4 and 8 bits both give 16, so the 8-bit seed carries
    // a short palette whose size is stated in the header.
    int colours = 1 << std::min(bits, 4);
    // Each row of 3 pixels is padded to a multiple of 4 bytes: (3 * 8 + 31) / 32 * 4 = 4 bytes for
    // 8 bits, and 4 bytes for 1 and 4 bits as well.
    int stride = ((3 * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> out { 'B', 'M' };
    // Pixel data follows the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry.
    int offset = 14 + 40 + colours * 4;
    put(out, static_cast<std::uint32_t>(offset + stride * 2), 4);
    put(out, 0, 4);
    put(out, static_cast<std::uint32_t>(offset), 4);
    put(out, 40, 4);
    put(out, 3, 4);
    // A negative height marks rows stored from top to bottom.
    put(out, static_cast<std::uint32_t>(top_down ? -2 : 2), 4);
    put(out, 1, 2);
    put(out, static_cast<std::uint32_t>(bits), 2);
    // Compression 0 means the rows are stored uncompressed.
    put(out, 0, 4);
    put(out, static_cast<std::uint32_t>(stride * 2), 4);
    put(out, 2835, 4);
    put(out, 2835, 4);
    put(out, static_cast<std::uint32_t>(colours), 4);
    put(out, 0, 4);
    for (int i = 0; i < colours; ++i)
        put(out, i == 1 ? 0xFF00FF : static_cast<std::uint32_t>(i * 0x102030), 4);
    for (int i = 0; i < stride * 2; ++i)
        out.push_back(static_cast<std::uint8_t>(0x5A ^ i));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Anything other than exactly one directory argument returns 2.
    if (argc != 2)
        return 2;
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    auto write = [&](char const* name, std::vector<std::uint8_t> const& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("1bit.bmp", palette_bitmap(1, false));
    write("4bit.bmp", palette_bitmap(4, true));
    write("8bit.bmp", palette_bitmap(8, false));
    // Deeper bitmaps are built through Dib::create and encoded by the loader's own writer, with
    // magenta on the diagonal.
    for (int bits : { 16, 24, 32 }) {
        auto dib = velmora::platform::Dib::create(5, 4, bits);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                dib.set_pixel(x, y, x == y ? velmora::platform::magenta : velmora::platform::rgb(x * 60, y * 80, 200));
        write((std::to_string(bits) + "bit.bmp").c_str(), dib.encode());
    }
    return 0;
}
