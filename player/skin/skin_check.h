#pragma once
// Checks an unpacked skin the way the player will read it: the description, every window
// section it names, the controls the player looks up, their images and bitmaps, and the
// windows' shapes. A skin without problems draws every window the player shows.

#include <string>
#include <string_view>
#include <vector>

namespace velmora::skin {

struct SkinCheckReport {
    struct Window {
        std::string name;
        std::string file;
        std::size_t controls { 0 };
        int width { 0 };
        int height { 0 };
    };
    std::string skin_name;
    std::vector<Window> windows;
    std::vector<std::string> problems;
};

SkinCheckReport check_skin(std::string_view folder);

} // namespace velmora::skin
