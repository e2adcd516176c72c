#pragma once
// Skin folders written by the tests: BMP files from a colour function and XML texts.

#include "platform/gui/dib.h"
#include "tests/common/scratch_directory.h"

#include <functional>

namespace velmora::skin::fixture {

inline void write_bmp(std::filesystem::path const& path, int width, int height,
    std::function<platform::ColorRef(int x, int y)> const& colour, int bits = 24)
{
    std::filesystem::create_directories(path.parent_path());
    auto dib = platform::Dib::create(width, height, bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.set_pixel(x, y, colour(x, y));
    ASSERT_TRUE(dib.save(path));
}

inline void write_text(std::filesystem::path const& path, std::string_view text)
{
    std::filesystem::create_directories(path.parent_path());
    test::write_bytes(path, text);
}

} // namespace velmora::skin::fixture
