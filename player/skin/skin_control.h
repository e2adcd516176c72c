#pragma once
// The records a skinned window is built from: every control element of a window-section file
// becomes a SkinControl with its rectangle, its images and its state (the index of the image
// it shows). A window keeps its controls in a SkinControlList, in the order they were read.

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/geometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::skin {

using platform::ColorRef;
using platform::Rect;

// The position that hides a control: never drawn, never hit.
inline constexpr int hidden_position = -500;
// startoffset when the skin gives none.
inline constexpr int offset_not_given = -500;

// One image element: a rectangle of a bitmap file, with the colour that counts as transparent.
struct SkinImage {
    bool shared { false }; // the bitmap was lent by an earlier image of the same window
    ColorRef mask_color { platform::magenta };
    std::string id;
    std::string path; // as the skin wrote it, relative to the skin root
    std::string folder; // the skin root it is joined to
    std::string state_label;
    int x { 0 };
    int y { 0 };
    int img_width { 0 };
    int img_height { 0 };
    std::shared_ptr<platform::Bitmap const> bitmap; // none when the file could not be loaded
    std::string file_name; // folder + path, as loaded
    int theme { -1 };
    int theme_value1 { 300 };
    int theme_value2 { 300 };

    Rect source() const { return Rect::from_size(x, y, img_width, img_height); }
};

class SkinControl {
public:
    std::string name;
    std::string group; // the section it came from, without "//"
    int state { 0 };
    int xpos { 0 };
    int ypos { 0 };
    int width { 0 };
    int height { 0 };
    int thumbwidth { 0 };
    int thumbheight { 0 };
    int distance { 0 };
    int widthcount { 0 };
    int heightcount { 0 };
    int startoffset { offset_not_given };
    std::vector<SkinImage> images;
    std::unique_ptr<platform::MaskedSprite> sprite; // "//Slider" controls only
    std::string tooltip;
    int isvariable { 0 };
    int anchor_x { 0 };
    int anchor_y { 0 };

    Rect rect() const { return Rect::from_size(xpos, ypos, width, height); }
    bool contains(int x, int y) const { return !is_hidden() && rect().contains(x, y); }
    bool is_hidden() const { return xpos == hidden_position && ypos == hidden_position; }
    // Image i, or none when i is outside the list.
    SkinImage const* image(int index) const;
    SkinImage const* current_image() const { return image(state); }
    void set_state(int index) { state = index; }
    void move_to(int x, int y)
    {
        xpos = x;
        ypos = y;
    }
    void hide() { move_to(hidden_position, hidden_position); }
};

class SkinControlList {
public:
    SkinControlList() = default;
    SkinControlList(SkinControlList&&) noexcept = default;
    SkinControlList& operator=(SkinControlList&&) noexcept = default;

    SkinControl& append(std::unique_ptr<SkinControl>);
    void clear() { m_controls.clear(); }

    // The first control with this name (case-sensitive, byte for byte); none when absent.
    SkinControl* find(std::string_view name) const;
    SkinControl* find(std::string_view name, std::string_view group) const;
    // The first control, in list order, that is not a background and contains the point.
    SkinControl* hit_test(int x, int y) const;

    // Re-places anchored controls of a group for a client area of cw x ch: anchors count from
    // the right or bottom edge, and a negative img_width or img_height of the current image
    // does too.
    void relayout(std::string_view group, int client_width, int client_height);

    std::size_t size() const { return m_controls.size(); }
    bool empty() const { return m_controls.empty(); }
    SkinControl& operator[](std::size_t index) const { return *m_controls[index]; }
    auto begin() const { return m_controls.begin(); }
    auto end() const { return m_controls.end(); }

private:
    std::vector<std::unique_ptr<SkinControl>> m_controls;
};

} // namespace velmora::skin
