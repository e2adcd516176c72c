// Fuzz target: a skin's XML as the player reads it, both as the description "dudive.xml" and
// as a window-section file with its controls, images and text style.

#include "player/skin/skin_description.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/window_sections.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Each input is written as both dudive.xml and main/main.xml in one temporary folder per process,
// made only once because the path is static. The input is then read by the description parser, the
// section loader and the text-style reader.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace velmora::skin;
    static std::filesystem::path const folder = [] {
        auto made = std::filesystem::temp_directory_path() / ("velmora-skin-xml-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made / "main");
        return made;
    }();
    // trunc makes each file hold only this input, never the tail of a longer earlier input.
    for (auto const& file : { folder / "dudive.xml", folder / "main" / "main.xml" })
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));

    SkinDescription description;
    if (description.load(folder.string()))
        for (auto name : builtin_section_names)
            (void)description.find_section_file(name);

    SkinSectionLoader loader(theme_none, {});
    SkinControlList list;
    (void)loader.load_sections((folder / "main" / "main.xml").string(), list, sections_of("MAIN"));
    // Each loaded control is asked for its current image and hit-tested at its own position, then
    // the Controls group is laid out at 300 x 100, so coordinates from the input reach the
    // arithmetic in those paths.
    for (auto const& control : list) {
        (void)control->current_image();
        (void)list.hit_test(control->xpos, control->ypos);
    }
    list.relayout("Controls", 300, 100);
    SkinTextStyle style;
    (void)loader.load_text_style((folder / "main" / "main.xml").string(), "//MainInfo", style);
    return 0;
}
