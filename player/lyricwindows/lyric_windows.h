#pragma once
// The lyric windows: the tray lyric bar and, attached above it, the desktop lyric (hosted by
// LyricControlHost). They follow two settings: "traylyric" switches the lyric windows on
// (command 7201, and the bar's EXIT button and Escape turn them off), "showminilyric" puts the
// desktop lyric among them (command 7203). With the desktop lyric the bar shows for two seconds
// when the windows open and whenever the pointer rests on the lyric, and hides two seconds
// after the pointer has left it; without it the bar stays.
//
// The bar is placed from "TRAY_LYRIC_POS" (or above the main window) and written back there; the
// desktop lyric's style comes from "DESK_LYRICS_INFO" at start-up and at every skin change.
// While the desktop lyric is shown a watch (every 200 ms) feeds it whenever the shared song
// block changes and looks whether the pointer rests on it.
//
// Everything runs on the main window's thread.

#include "common/language.h"
#include "common/profile.h"
#include "player/lyricwindows/lyric_control_host.h"
#include "player/lyricwindows/tray_lyric_bar.h"
#include "player/settings/settings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::lyricwindows {

struct LyricWindowsParts {
    platform::WindowHandle main_window { 0 }; // receives the bar's commands
    settings::Settings* settings { nullptr };
    common::ProfileFile* info { nullptr };
    common::LanguageTable const* texts { nullptr };
    LyricControlHostParts host;
    // The screens' rectangles, the pointer and the bar's menu; the desktop's own when not given.
    std::function<std::vector<platform::Rect>()> screens;
    std::function<std::optional<platform::Point>()> pointer;
    std::function<void(platform::Point)> context_menu;
};

class LyricWindows {
public:
    static constexpr int resting_watches = 2; // the pointer rests on the lyric this many watches

    explicit LyricWindows(LyricWindowsParts);
    ~LyricWindows();
    LyricWindows(LyricWindows const&) = delete;
    LyricWindows& operator=(LyricWindows const&) = delete;

    // Start-up: the skin is applied; the desktop style is read and the windows open as the
    // settings say.
    void start(skin::SkinDescription const&, skin::SkinSectionLoader);
    // Another skin: the bar takes its new look, the desktop lyric its style again.
    void skin_changed(skin::SkinDescription const&, skin::SkinSectionLoader);

    // The preferences changed the lyric windows' styles or switches ("TRAY_LYRIC",
    // "DESK_LYRICS_INFO", "arrange", "ydis", "traylyric", "showminilyric"): the bar reads its
    // fonts again, the desktop lyric its style and place, and the windows show as the settings
    // now say.
    void settings_changed();

    // Command 7201: the lyric windows on or off.
    void toggle();
    // Command 7203: the desktop lyric on or off (on also opens the lyric windows).
    void toggle_desk_lyric();

    // Playback started, paused or stopped: the bar's PLAY/PAUSE pair follows.
    void show_playing(bool playing);
    // Playback stopped (or the list ran out): the bar's lines are cleared and the desktop lyric
    // shows the song's name instead of standing on its last line.
    void show_stopped();
    // Where the pointer is taken from (the desktop's pointer when not set).
    void set_pointer(std::function<std::optional<platform::Point>()> pointer) { m_parts.pointer = std::move(pointer); }
    // A lyric line became current (and the one after it).
    void show_line(std::string current, std::string next);
    // Writes "TRAY_LYRIC_POS" when the bar was ever placed (the caller saves the file).
    void write_position() const;

    TrayLyricBar* bar() const { return m_bar.get(); }
    LyricControlHost* host() const { return m_host.get(); }
    bool bar_shown() const { return m_bar && m_bar->visible(); }
    bool desk_shown() const { return m_host && m_host->visible(); }
    skin::SkinTextStyle const& desk_style() const { return m_style; }

private:
    void apply();
    bool ensure_bar();
    bool ensure_host();
    void read_desk_style();
    void place_desk(bool may_move_bar);
    void watch();
    std::vector<platform::Rect> screens() const;
    std::optional<platform::Point> pointer() const;

    LyricWindowsParts m_parts;
    skin::SkinDescription const* m_description { nullptr };
    std::optional<skin::SkinSectionLoader> m_loader;
    skin::SkinTextStyle m_style;
    std::unique_ptr<TrayLyricBar> m_bar;
    std::unique_ptr<LyricControlHost> m_host;
    bool m_host_failed { false };
    std::string m_current;
    std::string m_next;
    int m_resting { 0 };
    bool m_playing { false };
};

} // namespace velmora::lyricwindows
