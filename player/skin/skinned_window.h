#pragma once
// A top-level window drawn from one window section of the skin: its face and shape from the
// background, its push buttons with hover, press and click looks, its status indicators and
// sliders as they stand. A press outside every button moves the window as by its caption
// (so does a press on a control named "MOVE"); a click on a button calls the click handler
// with the control, and the window's owner decides what the control does.
//
// The windows of the player (mini window, tray lyric bar, notice popup) build on it; the
// main window adds its own displays and sliders around the same pieces.

#include "platform/core/window.h"
#include "player/skin/button_set.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/window_face.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::skin {

class SkinnedWindow {
public:
    struct Options {
        std::string class_name;
        std::string caption;
        platform::WindowHandle owner { 0 };
        bool tool_window { true };
        std::vector<std::string> button_groups { "Controls" };
        // A negative x of a button, indicator or slider counts from the right edge even when
        // the skin does not say so (the mini window's rule).
        bool anchor_negative_x { false };
    };
    using ClickHandler = std::function<void(SkinControl&)>;
    // Draws what the owner adds on top of the skin (texts), at every paint.
    using PaintOverlay = std::function<void(platform::DrawingSurface&)>;
    // Messages the skinned window does not handle itself go here (0 when none).
    using MessageHandler = platform::MessageHandler;
    // Sees the pointer messages first: true when it took the message (a slider held, a grip
    // dragged), and the window leaves it alone.
    using PointerFilter = std::function<bool(unsigned message, platform::Point at, platform::WParam)>;
    // Draws what the owner shows beyond the controls (displays, strips), after them.
    using PaintHook = std::function<void(platform::DrawingSurface&)>;

    explicit SkinnedWindow(Options);
    ~SkinnedWindow();
    SkinnedWindow(SkinnedWindow const&) = delete;
    SkinnedWindow& operator=(SkinnedWindow const&) = delete;

    // Reads the window's sections into a new list, then swaps it in, reshapes the window
    // (keeping its top-left corner) and redraws. On failure the previous look stays.
    std::expected<void, std::string> load(SkinDescription const&, std::string_view window_section, SkinSectionLoader&,
        std::optional<int> width = std::nullopt);

    void set_click_handler(ClickHandler handler) { m_on_click = std::move(handler); }
    void set_message_handler(MessageHandler handler) { m_on_message = std::move(handler); }
    void set_pointer_filter(PointerFilter filter) { m_pointer_filter = std::move(filter); }
    void set_paint_hook(PaintHook hook) { m_paint_hook = std::move(hook); }

    platform::WindowHandle handle() const { return m_handle; }
    SkinControlList& controls() { return *m_controls; }
    SkinControlList const& controls() const { return *m_controls; }
    WindowFace const& face() const { return m_face; }
    ButtonSet& buttons() { return *m_buttons; }
    void move_to(platform::Point top_left);
    void show(bool visible = true);
    // A stretchable face at a new width (never below its minimum): the face is drawn again,
    // and the shape and the anchored controls follow; the top-left corner stays. False when
    // the face is not stretchable.
    bool set_width(int width);

private:
    platform::LResult handle_message(platform::WindowHandle, unsigned message, platform::WParam, platform::LParam);
    void paint(platform::DrawingSurface&);
    void reshape(platform::Point top_left);
    void anchor_negative_x(SkinControlList&) const;

    Options m_options;
    std::unique_ptr<SkinControlList> m_controls;
    std::unique_ptr<ButtonSet> m_buttons;
    WindowFace m_face;
    platform::WindowHandle m_handle { 0 };
    ClickHandler m_on_click;
    MessageHandler m_on_message;
    PointerFilter m_pointer_filter;
    PaintHook m_paint_hook;
};

} // namespace velmora::skin
