#pragma once
// The main window: the player's face, a borderless window shaped by the skin's "MAIN"
// background on which the controls of the "MAIN" window section are drawn. It paints, follows
// the pointer (buttons, the seek and volume sliders, the time display, dragging the window with
// its docked panels) and turns clicks on named controls into the player's commands, which it
// sends to itself: every message it does not draw with (commands, timers, engine and panel
// messages) goes on to the message handler the program installs.
//
// As the controller's PlayerView it shows playback: the PLAY/PAUSE pair, the seek slider and
// the time, bit-rate and sample-rate displays, the indicators, the info strip with the song's
// text or its current lyric line, the spectrum, and the window title.
//
// In mini mode (commands 5010 and 5012) the window hides and its mini window takes its place:
// the view then hands the time, the strip's text, the spectrum and the states on to the bar.
//
// Everything runs on the GUI thread; the info strip's 200 ms ticks arrive as messages.

#include "common/language.h"
#include "common/profile.h"
#include "common/registry.h"
#include "player/controller/player_ports.h"
#include "player/mainwindow/magnetic_docking.h"
#include "player/miniwindow/mini_window.h"
#include "player/settings/settings.h"
#include "player/skin/button_set.h"
#include "player/skin/digit_display.h"
#include "player/skin/main_skin.h"
#include "player/skin/marquee_text.h"
#include "player/skin/skin_package.h"
#include "player/skin/skin_tooltips.h"
#include "player/skin/slider_track.h"
#include "player/skin/spectrum_view.h"
#include "player/skin/strip_ticker.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora::controller {
class PlayerController;
}

namespace velmora::mainwindow {

using skin::SkinControl;
using skin::SkinControlList;

inline constexpr char const* main_window_class = "Velmora";
inline constexpr char const* main_window_caption = "Player";
inline constexpr char const* program_title = "Velmora";
// The bit-rate display's three digits: a faster rate leaves them blank.
inline constexpr int largest_shown_bitrate = 999;

// Language texts the main window shows.
enum MainWindowText : int {
    TextSkinCannotOpen = 227,
    TextSkinDescriptionFailed = 228,
    TextCaption = 224,
};

// The info strip's text for a song: "<artist column> : <artist or UnKnown>       <title
// column> : <title>", with the column titles of the language file's "LIST_HEADER" section.
std::string song_strip_text(binding::SongRecord const&, common::ProfileFile const& language_file);

struct MainWindowParts {
    platform::WindowHandle owner { 0 };
    settings::Settings* settings { nullptr };
    common::ProfileFile* info { nullptr }; // Info.ini: the strip's font, "MAIN_POS"
    common::LanguageTable const* texts { nullptr };
    common::RegistryStore* registry { nullptr };
    skin::SkinUnpacker* unpacker { nullptr };
    std::filesystem::path program_directory;
    platform::Rect placement; // where the window starts, until the skin gives its size
};

class MainWindow final : public controller::PlayerView {
public:
    explicit MainWindow(MainWindowParts);
    ~MainWindow() override;
    MainWindow(MainWindow const&) = delete;
    MainWindow& operator=(MainWindow const&) = delete;

    platform::WindowHandle handle() const { return m_handle; }
    void set_controller(controller::PlayerController* controller) { m_controller = controller; }
    // Messages the window does not handle itself.
    void set_message_handler(platform::MessageHandler handler) { m_forward = std::move(handler); }
    // The windows that dock with the main window (the panels), asked when a drag starts.
    void set_dock_windows(std::function<std::vector<platform::WindowHandle>()> windows)
    {
        m_dock_windows = std::move(windows);
    }
    // Told of every song shown (null when playback stopped) and of PLAY or PAUSE standing in
    // the pair's place, for the other windows that show them.
    void set_song_listener(std::function<void(binding::SongRecord const*)> listener)
    {
        m_song_listener = std::move(listener);
    }
    void set_playing_listener(std::function<void(bool playing)> listener) { m_playing_listener = std::move(listener); }

    // The skin at start-up: the package named in the registry (or the default one) is
    // unpacked, its description read, and the "MAIN" background, indicators and sliders read;
    // the window takes the background's size and shape. The other sections are read when
    // first needed. False (after language text 227 in a message box) when the package cannot
    // be opened: the window stays without a skin.
    bool apply_start_up_skin();

    // Skins and colour themes while the player runs (main_window_skin_change.cpp). A pick
    // from the skins menu applies the package of that menu text with the skin's own colours;
    // a theme recolours the current skin (below 0: its own colours, unpacked afresh). The
    // whole window follows: buttons, sliders, displays, the strip with its text, the shape.
    // True when the skin was applied; otherwise the window keeps the skin it shows.
    bool pick_skin(std::string_view menu_text);
    bool apply_theme(int theme);
    // Called after every skin applied while the player runs, with the live description and
    // the theme: the panels and the other windows follow it.
    using SkinChangedHandler = std::function<void(skin::SkinDescription const&, int theme)>;
    void set_skin_changed_handler(SkinChangedHandler handler) { m_skin_changed = std::move(handler); }
    std::string const& current_skin_name() const { return m_skin->current_skin_name(); }
    int theme() const { return m_skin->theme(); }
    // The bitmap of the face, for the user theme dialog's preview; empty without a skin.
    std::filesystem::path face_bitmap() const;

    // The menus (the frame owns them): a menu button pops its menu up at the button's
    // bottom-left corner, the right button the context menu at the pointer. The handler
    // returns when the menu has closed.
    using MenuHandler = std::function<void(int menu, platform::Point screen_point)>;
    void set_menu_handler(MenuHandler handler) { m_menu_handler = std::move(handler); }
    bool menu_open() const { return m_menu_open; }
    skin::SkinTooltips& tooltips() { return *m_tooltips; }
    // English speakers get the English tooltips ("wTooltipEng.ini") for this window and the
    // mini window where the skin's are in another language.
    void set_english_tooltips(bool english);

    // The time display switches between the elapsed and the remaining time ("timeshow").
    void toggle_time_display();

    // A lyric line becomes current: the strip shows it from begin to end (milliseconds).
    void show_lyric_line(std::string_view text, std::int64_t begin_ms, std::int64_t end_ms);
    // Writes the window's rectangle under "MAIN_POS", and the mini window's under "MINI_POS"
    // once it has been shown (the caller saves Info.ini).
    void write_position();
    // The lyric line's font changed in Info.ini ("TEXT_INFO"): the strip, and the mini window's,
    // take it from their next text.
    void refresh_strip_font();

    // Mini mode (main_window_mini.cpp). Entering reads the skin's mini window when it is first
    // needed and after a skin change, places it the first time ("MINI_POS", else over this
    // window), hides this window and shows the bar unless the player is hidden in the tray;
    // false (and normal mode) when the skin has no mini window. Leaving writes "MINI_POS".
    bool enter_mini_mode();
    void leave_mini_mode();
    bool in_mini_mode() const { return m_mini_mode; }
    // Shows the player's window of the current mode, or hides both.
    void set_player_visible(bool visible);
    // The window the player shows now: the mini window in mini mode, else this one.
    platform::WindowHandle shown_window() const;
    miniwindow::MiniWindow* mini_window() { return m_mini.get(); }

    // PlayerView.
    void show_playing(bool playing) override;
    void show_song(binding::SongRecord const&) override;
    void show_stopped() override;
    void hide_play_bar_thumb() override;
    void show_position(Position const&) override;
    void show_channels(int channels) override;
    bool shows_spectrum() const override;
    void show_spectrum(std::span<float const, 1024> values) override;
    void clear_spectrum() override;
    void show_repeat(messages::RepeatMode mode) override;
    void show_shuffle(bool on) override;
    void show_mute(bool on) override;
    void show_volume(int volume) override;
    void show_info_text(std::string_view text) override;
    int message_box(std::string_view text, std::string_view caption, unsigned style) override;

    // What tests and screenshots look at.
    SkinControlList const& controls() const { return m_skin->controls(); }
    skin::SkinDescription const& description() const { return m_skin->description(); }
    skin::SkinSectionLoader section_loader() const { return m_skin->section_loader(); }
    skin::SliderTrack const& seek_slider() const { return m_skin->seek_slider(); }
    skin::SliderTrack const& volume_slider() const { return m_skin->volume_slider(); }
    skin::MarqueeText const& strip() const { return m_strip; }
    skin::SpectrumView const& spectrum() const { return m_spectrum; }
    bool has_skin() const { return m_skinned; }
    // A message box of the window is open (its loop runs the player's messages meanwhile).
    bool in_message_box() const { return m_message_boxes > 0; }
    int shown_seconds() const { return m_shown_seconds; }
    bool shows_remaining() const { return m_shows_remaining; }
    std::string const& desktop_title() const { return m_title; }
    // The number the bit-rate digits show; -1 when they show none (a rate they cannot hold).
    int shown_bitrate() const
    {
        return m_shown_bitrate && *m_shown_bitrate <= largest_shown_bitrate ? *m_shown_bitrate : -1;
    }
    int shown_sample_rate() const { return m_shown_sample_rate.value_or(-1); }

private:
    platform::LResult handle_message(platform::WindowHandle, unsigned message, platform::WParam, platform::LParam);
    void forward_command(unsigned command);

    // Skin (main_window_skin.cpp).
    void ensure_controls();
    void ensure_playback_sections();
    void set_up_displays();
    void set_up_sliders();
    void set_up_strip();
    void paint(platform::DrawingSurface&);
    void paint_sliders(platform::DrawingSurface&);
    void paint_displays(platform::DrawingSurface&);
    void draw_strip(platform::DrawingSurface&);

    // Pointer (main_window_pointer.cpp).
    void pointer_move(int x, int y, platform::WParam buttons);
    void left_press(int x, int y);
    void left_release(int x, int y);
    void click(SkinControl&);
    void slider_moved(skin::SliderControl&, int value);
    void start_window_drag();
    void window_moved(platform::Point);

    // Menus and skins while running (main_window_skin_change.cpp).
    void open_menu(SkinControl& button);
    void open_context_menu(int x, int y);
    void skin_applied();

    // Displays (main_window_view.cpp).
    void draw_time();
    void choose_shown_time();
    void draw_displays();
    void redraw_indicator(char const* name, int value);
    void set_strip_text(std::string_view text, std::int64_t begin_ms, std::int64_t end_ms);
    void show_strip_text();
    void set_title(std::string const& song_text);

    // Mini mode (main_window_mini.cpp).
    bool ensure_mini_skin();
    void hand_over_to_mini();
    void skin_changed();

    SkinControl* find(std::string_view name) const { return m_skin->controls().find(name); }

    MainWindowParts m_parts;
    platform::WindowHandle m_handle { 0 };
    controller::PlayerController* m_controller { nullptr };
    platform::MessageHandler m_forward;
    std::function<std::vector<platform::WindowHandle>()> m_dock_windows;
    std::function<void(binding::SongRecord const*)> m_song_listener;
    std::function<void(bool)> m_playing_listener;

    bool m_skinned { false };
    std::unique_ptr<skin::MainSkin> m_skin;
    std::unique_ptr<skin::SkinTooltips> m_tooltips;
    std::unique_ptr<skin::SkinTooltips> m_mini_tooltips;
    bool m_english_tooltips { false };
    SkinChangedHandler m_skin_changed;
    MenuHandler m_menu_handler;
    bool m_menu_open { false };
    std::unique_ptr<skin::ButtonSet> m_buttons;
    std::optional<skin::SliderControl> m_seek;
    std::optional<skin::SliderControl> m_volume;
    skin::SliderControl* m_held { nullptr };

    skin::DigitDisplay m_time;
    skin::DigitDisplay m_bitrate;
    skin::DigitDisplay m_sample_rate;
    // The last position the time display was given (whole seconds; length 0 for a stream);
    // none after a stop.
    struct ShownTime {
        int elapsed { 0 };
        int length { 0 };
    };
    std::optional<ShownTime> m_shown_time;
    int m_shown_seconds { 0 };
    bool m_shows_remaining { false };
    std::optional<int> m_shown_bitrate;
    std::optional<int> m_shown_sample_rate;
    int m_channels { 0 };

    skin::MarqueeText m_strip;
    bool m_strip_ready { false };
    std::unique_ptr<skin::StripTicker> m_strip_ticker;
    // What the strip shows (the song's text or the lyric line), kept for the other mode's strip.
    struct StripContent {
        std::string text;
        int begin_ms { 0 };
        int end_ms { 0 };
    };
    std::optional<StripContent> m_strip_content;
    std::string m_title;
    bool m_playing_stream { false };
    bool m_playing { false };

    skin::SpectrumView m_spectrum;
    bool m_spectrum_ready { false };

    std::unique_ptr<miniwindow::MiniWindow> m_mini;
    bool m_mini_mode { false };
    int m_skin_serial { 0 }; // counts the skins applied; the mini window reads each once
    int m_mini_skin_serial { -1 };

    // A window drag moves the docked panels along, from where each started.
    struct DragGroup {
        platform::Point main_start;
        std::vector<platform::WindowHandle> members; // without the main window
        std::vector<Rect> member_starts; // the main window first
        std::vector<Rect> targets;
    };
    std::optional<DragGroup> m_drag;
    bool m_moving_group { false };
    int m_message_boxes { 0 };
};

} // namespace velmora::mainwindow
