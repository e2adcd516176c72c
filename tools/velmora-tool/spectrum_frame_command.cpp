// velmora-tool spectrum-frame: one frame of a skin's spectrum, drawn from 1,024 values the way
// the player draws it, so that the bars' geometry can be checked from outside. Writes the
// frame (the SPECTRUM area, W x H) as a PNG and prints each bar's bins and height.

#include "player/skin/skin_description.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/spectrum_view.h"
#include "player/skin/window_sections.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/unpacked_skin.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace velmora::tool {
namespace {

constexpr std::string_view usage = "spectrum-frame PACKAGE SECTION VALUES OUT.png";
constexpr std::size_t values_size = skin::spectrum_value_count * 4;

// The values: 1,024 little-endian 32-bit floats, nothing more and nothing less.
bool read_values(char const* path, std::array<float, skin::spectrum_value_count>& values)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velmora-tool: cannot read %s\n", path);
        return false;
    }
    std::string const bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() != values_size) {
        std::fprintf(stderr, "velmora-tool: %s holds %zu bytes, not the %zu of 1024 32-bit floats\n", path,
            bytes.size(), values_size);
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t bits = 0;
        for (int byte = 3; byte >= 0; --byte)
            bits = bits << 8 | static_cast<unsigned char>(bytes[i * 4 + static_cast<std::size_t>(byte)]);
        values[i] = std::bit_cast<float>(bits);
    }
    return true;
}

int run_spectrum_frame(std::span<char const* const> arguments)
{
    if (arguments.size() != 4)
        return usage_error(usage);
    std::string const window(arguments[1]);
    std::array<float, skin::spectrum_value_count> values {};
    if (!read_values(arguments[2], values))
        return 1;
    auto skin = UnpackedSkin::open(arguments[0]);
    if (!skin)
        return 1;
    skin::SkinDescription description;
    if (auto loaded = description.load(skin->folder()); !loaded) {
        std::fprintf(stderr, "velmora-tool: %s\n", loaded.error().c_str());
        return 1;
    }
    auto file = description.find_section_file(window);
    if (!file) {
        std::fprintf(stderr, "velmora-tool: the skin names no file for the window %s\n", window.c_str());
        return 1;
    }
    skin::SkinSectionLoader loader(skin::theme_none, {});
    skin::SkinControlList controls;
    if (auto loaded = loader.load_sections(*file, controls, skin::sections_of(window)); !loaded) {
        std::fprintf(stderr, "velmora-tool: %s\n", loaded.error().c_str());
        return 1;
    }
    skin::SpectrumView view;
    view.setup(controls, 1.0);
    if (!view.present()) {
        std::fprintf(stderr, "velmora-tool: the window %s has no SPECTRUM with its picture in its Vis section\n",
            window.c_str());
        return 1;
    }
    // The frame is composed apart from any window; the window surface here only takes the copy.
    QImage window_face(1, 1, QImage::Format_RGB32);
    {
        QPainter painter(&window_face);
        platform::DrawingSurface surface(painter);
        view.draw_frame(surface, values, 0);
    }
    if (!view.frame().save(QString::fromLocal8Bit(arguments[3]), "PNG")) {
        std::fprintf(stderr, "velmora-tool: cannot write %s\n", arguments[3]);
        return 1;
    }
    auto const* spectrum = controls.find("SPECTRUM", "Vis");
    skin::SpectrumBars bars;
    bars.setup(spectrum->widthcount);
    std::printf("%s: %d x %d, %d bars\n", arguments[3], view.frame().width(), view.frame().height(),
        static_cast<int>(view.bar_heights().size()));
    for (std::size_t bar = 0; bar < view.bar_heights().size(); ++bar) {
        int const index = static_cast<int>(bar);
        std::printf(
            "bar %zu: bins %d-%d, height %d\n", bar, bars.begin(index), bars.end(index) - 1, view.bar_heights()[bar]);
    }
    return 0;
}

// The name has a dash, which the registration macro's identifier cannot carry.
static CommandRegistrar const spectrum_frame_command { Command { "spectrum-frame", usage,
    "one frame of a skin's spectrum drawn from 1024 little-endian floats, and its bars", run_spectrum_frame } };

} // namespace
} // namespace velmora::tool
