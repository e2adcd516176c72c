#pragma once
// The mini window: in mini mode the main window hides and this slim bar, drawn from the skin's
// "MAIN_MINI" window section, takes its place. Its face ("MINI_BACK": left cap, tiled middle,
// right cap) stretches to the width the user drags it to by its grip: a control named
// "MINI_GRIP" where the skin draws one, and the last pixels of the bar in any skin. A control
// with a negative x keeps its distance from the right edge, and so do the time, the spectrum
// and the info strip's right end (its width is written as a negative inset).
//
// The bar has its own transport, panel and mode buttons, the repeat, shuffle and mute
// indicators, a volume slider, the time (drawn on its face's right cap), a one-line info strip
// with the current lyric line centred, and a spectrum. Buttons post their commands to the main
// window, which owns the player; while mini mode is on the main window hands the bar what it
// shows. Everything runs on the GUI thread.

#include "common/profile.h"
#include "platform/core/window.h"
#include "player/settings/settings.h"
#include "player/skin/digit_display.h"
#include "player/skin/marquee_text.h"
#include "player/skin/skinned_window.h"
#include "player/skin/slider_track.h"
#include "player/skin/spectrum_view.h"
#include "player/skin/strip_ticker.h"
#include "player/skin/toggle_pair.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora::miniwindow {

using platform::Rect;
using skin::SkinControl;

inline constexpr char const* mini_window_class = "VelmoraMini";
inline constexpr char const* mini_window_caption = "Mini Player";
inline constexpr std::string_view mini_window_section = "MAIN_MINI";
// The bar's right end where a press takes the grip, in every skin.
inline constexpr int grip_edge = 6;

struct MiniWindowParts {
    platform::WindowHandle owner { 0 }; // the player's owner window
    platform::WindowHandle main_window { 0 }; // where the commands go
    settings::Settings const* settings { nullptr }; // repeat, shuffle, mute, volume, open panels
    common::ProfileFile* info { nullptr }; // Info.ini: the strip's font, "MINI_POS"
    std::function<void(int volume)> set_volume; // the volume slider moved (1 .. 254)
    // The right button: the player's context menu at this screen point (back when it closed).
    std::function<void(platform::Point screen_point)> context_menu;
};

class MiniWindow {
public:
    explicit MiniWindow(MiniWindowParts);
    ~MiniWindow();
    MiniWindow(MiniWindow const&) = delete;
    MiniWindow& operator=(MiniWindow const&) = delete;

    // Reads "MAIN_MINI" into the bar (when mini mode is first entered, and after every skin
    // change): the bar keeps its width (at least the new face's) and its top-left corner, and
    // arranges PLAY/PAUSE and the indicators from the player's state. On failure (a skin
    // without a mini window) the bar keeps the look it had.
    std::expected<void, std::string> apply_skin(
        skin::SkinDescription const&, skin::SkinSectionLoader&, bool playing, qreal pixel_ratio);
    bool has_skin() const { return m_skinned; }

    // The first showing: the rectangle of "MINI_POS", else the given one (the main window's),
    // with the bar centred on it and on a screen.
    void place(Rect previous);
    bool placed() const { return m_placed; }
    void show(bool visible);
    bool is_visible() const;
    // The bar's rectangle into "MINI_POS" (the caller saves Info.ini).
    void write_position() const;
    // A new width, never below the face's minimum: the face, its shape and everything anchored
    // to the right edge follow.
    void set_width(int width);
    void set_desktop_title(std::string const&);

    // What the main window hands on in mini mode.
    void show_playing(bool playing);
    void show_text(std::string_view text, int begin_ms, int end_ms);
    void show_stopped();
    void show_time(int seconds, bool remaining);
    void show_repeat(messages::RepeatMode mode);
    void show_shuffle(bool on);
    void show_mute(bool on);
    void show_volume(int volume);
    // The lyric font of "TEXT_INFO" read anew (the preferences changed it): the strip draws its
    // next text in it.
    void refresh_strip_font();
    // PLAYLIST and EQUALIZER show image 3 while their panel is open.
    void show_panels();
    bool shows_spectrum() const { return m_spectrum.present(); }
    void show_spectrum(skin::SpectrumValues);
    void clear_spectrum();

    platform::WindowHandle handle() const { return m_window.handle(); }
    skin::SkinControlList& controls() { return m_window.controls(); }
    skin::MarqueeText const& strip() const { return m_strip; }
    skin::SpectrumView const& spectrum() const { return m_spectrum; }
    platform::Size minimum_size() const { return m_window.face().minimum_size(); }
    int client_width() const;

private:
    // Set-up after a skin or a width (mini_window.cpp).
    void arrange_for_width();
    void set_up_displays();
    void set_up_strip();
    Rect strip_area() const;
    void paint_displays(platform::DrawingSurface&);
    void redraw_indicator(char const* name, int value);

    // Pointer, keys and clicks (mini_window_pointer.cpp).
    bool pointer(unsigned message, platform::Point at, platform::WParam buttons);
    platform::LResult message(unsigned message, platform::WParam, platform::LParam);
    bool on_grip(platform::Point) const;
    void click(SkinControl&);
    void post_command(unsigned command) const;
    void volume_moved(int value, bool released);
    void stop_strip();

    SkinControl* find(std::string_view name) const { return m_window.controls().find(name); }

    MiniWindowParts m_parts;
    skin::SkinnedWindow m_window;
    bool m_skinned { false };
    bool m_placed { false };
    bool m_playing { false };

    skin::TogglePair m_pair;
    skin::SliderTrack m_volume_track;
    std::optional<skin::SliderControl> m_volume;
    skin::DigitDisplay m_time;
    std::optional<std::pair<int, bool>> m_shown_time; // seconds, remaining
    skin::SpectrumView m_spectrum;

    skin::MarqueeText m_strip;
    bool m_strip_ready { false };
    int m_strip_height { 0 };
    struct StripText {
        std::string text;
        int begin_ms { 0 };
        int end_ms { 0 };
    };
    std::optional<StripText> m_text;
    std::unique_ptr<skin::StripTicker> m_ticker;

    // The grip is held: the pointer's distance from the right edge when it took hold.
    std::optional<int> m_resize_grab;
    bool m_sizing_cursor { false };
};

} // namespace velmora::miniwindow
