#pragma once
// Window positions kept in Info.ini: a section per window ("MAIN_POS", "MINI_POS",
// "TRAY_LYRIC_POS") with the decimal keys "xpos", "ypos", "width" and "height" in screen pixels.
// A window without a saved position is placed beside its anchor window, or near the top
// middle of the screen; a saved position that has gone off the screen (a smaller monitor,
// a removed one) is ignored the same way.

#include "common/profile.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::settings {

struct Rectangle {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(Rectangle const&) const = default;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// What placing a window needs to know of the desktop; the GUI supplies the real one.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual ScreenSize screen_size() const = 0;
    // The rectangle of the top-level window with this class and caption, if there is one.
    virtual std::optional<Rectangle> window_rectangle(std::string_view class_name, std::string_view caption) const = 0;
};

// Where a window goes relative to its anchor when no position is saved.
enum class Placement {
    LeftOf = 0,
    RightOf = 1,
    Above = 2,
    Below = 3,
    BelowToo = 4, // the same as Below
};

struct Anchor {
    std::string class_name;
    std::string caption;
};

struct WindowPosition {
    Rectangle rectangle;
    bool size_found = false; // both "width" and "height" were in the file
};

// placement_type is the stored number 0 to 4; any other number places the window at (0, 0)
// when it has an anchor.
WindowPosition read_window_position(common::ProfileFile const& info, std::string_view section, int default_width,
    int default_height, std::optional<Anchor> const& anchor, int placement_type, Desktop const& desktop);

void write_window_position(common::ProfileFile& info, std::string_view section, Rectangle const& rectangle);

} // namespace velmora::settings
