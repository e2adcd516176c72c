#pragma once
// The player's frame: the object behind the main window that holds the settings record, the
// language texts, the owner window, the shared song block, the plug-in panels, the lyrics,
// the controller and the main window itself, routes the main window's messages to them, runs
// the staged start-up, and ends the player in order.
//
// It lives on the GUI thread from the first instance's start to the end of its message loop.

#include "common/language.h"
#include "platform/core/instance_channel.h"
#include "platform/core/message_loop.h"
#include "player/app/event_notices.h"
#include "player/app/frame_media_player.h"
#include "player/app/start_up_sequence.h"
#include "player/app/tray_icon.h"
#include "player/binding/companion_bindings.h"
#include "player/binding/http_binding.h"
#include "player/binding/panel_list.h"
#include "player/controller/file_lyrics.h"
#include "player/controller/loaded_panels.h"
#include "player/controller/lyric_flow.h"
#include "player/controller/outside_programs.h"
#include "player/controller/player_controller.h"
#include "player/hotkeys/hot_key_registration.h"
#include "player/hotkeys/shortcut_keys.h"
#include "player/lyricwindows/lyric_windows.h"
#include "player/mainwindow/main_window.h"
#include "player/menus/player_menus.h"
#include "player/mpris/mpris_service.h"
#include "player/publication/song_publication.h"
#include "player/searchwindow/lyric_search_window.h"
#include "player/service/service_hosts.h"
#include "player/settings/settings_files.h"
#include "player/skin/skin_package.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora::app {

inline constexpr char const* owner_window_class = "MainWndCls";
inline constexpr char const* owner_window_caption = "Velmora";
// The single-instance channel carries the owner window's class name, which is what a second
// instance looks for.
inline constexpr std::string_view instance_channel_name = owner_window_class;

// Language texts of the frame.
enum FrameText : int {
    TextStartUpStep = 229,
    TextHttpLibraryMissing = 230,
    TextInformation = 235,
    TextTrayStartTitle = 201, // the question when the player starts hidden in the tray
    TextTrayStartQuestion = 202,
    TextTrayStartNeverAsk = 203,
    TextTrayStartYes = 204,
    TextTrayStartNo = 205,
};

struct FrameSetup {
    std::filesystem::path program_directory;
    settings::SettingsFiles files;
    std::optional<std::string> pending_song; // the file named on the command line
    std::string publication_name { publication::shared_song_block_name };
    bool listen_for_instances { true };
    // Whether the desktop shows tray icons; the desktop is asked when none is given.
    std::function<bool()> tray_available;
};

class PlayerFrame final : public StartUpSteps {
public:
    explicit PlayerFrame(FrameSetup);
    ~PlayerFrame() override;
    PlayerFrame(PlayerFrame const&) = delete;
    PlayerFrame& operator=(PlayerFrame const&) = delete;

    // Creates the windows and starts the staged start-up; the window shows unless the player
    // starts hidden. False when the main window could not be made.
    bool start();
    // After the message loop: the panels go, then the engine and the rest, in order.
    void shut_down();

    // The message loop's hook: keys for the main window (arrows seek).
    bool translate(platform::Message const&);

    platform::WindowHandle owner_window() const { return m_owner; }
    platform::WindowHandle main_window() const { return m_main ? m_main->handle() : 0; }
    mainwindow::MainWindow& window() { return *m_main; }
    controller::PlayerController& controller() { return *m_controller; }
    controller::FileLyrics& lyrics() { return *m_lyrics; }
    controller::LyricFlow& lyric_flow() { return *m_flow; }
    // The lyric search window, made when first opened (null before).
    searchwindow::LyricSearchWindow* search_window() const { return m_search_window.get(); }
    void open_lyric_search(binding::SongRecord const&);
    int start_up_notices() const { return m_start_up_notices; }
    settings::Settings& settings() { return m_settings; }
    settings::SettingsFiles& files() { return m_files; }
    publication::SongPublication& publication() { return m_publication; }
    binding::PanelList& panels() { return m_panels; }
    StartUpSequence& start_up() { return *m_start_up; }
    lyricwindows::LyricWindows& lyric_windows() { return *m_lyric_windows; }
    bool exiting() const { return m_exiting; }
    bool exit_pending() const { return m_exit_pending; }
    menus::PlayerMenus& menus() { return *m_menus; }
    TrayIcon& tray() { return *m_tray; }
    EventNotices* notices() { return m_notices.get(); }
    common::LanguageTable const& texts() const { return m_texts; }
    // The engine's play state; 0 while no song has put the engine to work.
    int play_state();
    // The player on the session bus as a media player; null without a bus.
    mpris::MprisService* media_player() const { return m_mpris.get(); }
    std::string const& information_text() const { return m_information_text; }

    // StartUpSteps.
    void make_panel_host() override;
    void load_panel(std::string_view system_name) override;
    void finish_panels() override;
    void last_step() override;
    void request_event_notices() override;
    void step_out_of_range() override;
    void start_up_finished() override;

private:
    platform::LResult handle(platform::WindowHandle, unsigned message, platform::WParam, platform::LParam);
    platform::LResult handle_message(platform::WindowHandle, unsigned message, platform::WParam, platform::LParam);
    platform::LResult command(unsigned id, platform::LParam = 0);
    // The song a lyric command names: its path, or the playing song when it names none.
    controller::SongRecord lyric_command_song(platform::LParam path) const;
    void exit_command();
    void minimize();
    void tray_toggle();
    void raise();
    // Keys, hot keys and the wheel (frame_input.cpp).
    bool key_down(unsigned virtual_key, bool system_key);
    void hot_key(int identifier);
    void wheel(platform::WParam);
    void register_hot_keys();
    void publish_media_player();
    // The preferences dialog and what its OK changes (frame_preferences.cpp).
    void open_preferences();
    void apply_preferences(settings::Settings const& before, settings::Settings const& after);
    void save_settings();
    platform::LResult query_end_session();
    void end_session();
    void main_window_destroyed();
    void start_up_notice();
    void start_up_ping();
    void open_lyric_windows();
    bool tray_available() const;
    void show_player(bool shown);
    void desktop_minimised();
    void ask_tray_start();

    // Menus (frame_menus.cpp).
    void set_up_language(std::uint32_t identifier);
    menus::MenuTexts menu_texts() const;
    void make_menus();
    void set_tooltip_language();
    void choose_language(std::uint32_t identifier);
    bool command_checked(unsigned command) const;
    bool command_enabled(unsigned command) const;
    bool menu_command(unsigned command);
    void user_theme();
    void apply_always_on_top();
    void skin_changed(skin::SkinDescription const&, int theme);

    settings::SettingsFiles m_files;
    settings::Settings m_settings;
    std::filesystem::path m_program_directory;
    std::string m_program_directory_text;
    common::LanguageTable m_texts;
    binding::LanguageHolder m_language_holder {};
    std::string m_information_text;
    std::optional<std::string> m_pending_song;
    std::string m_publication_name;
    bool m_listen_for_instances;
    std::function<bool()> m_tray_available;
    std::uint32_t m_language { 0 };

    platform::WindowHandle m_owner { 0 };
    publication::SongPublication m_publication;
    binding::PanelList m_panels;
    controller::LoadedPanels m_panel_port { m_panels };
    lyrics::BoundLyricPanels m_lyric_panels { m_panels };
    std::unique_ptr<binding::PanelHostBlock> m_host_block;
    controller::DesktopLauncher m_launcher;
    skin::SkinUnpacker m_unpacker;
    std::unique_ptr<mainwindow::MainWindow> m_main;
    std::unique_ptr<controller::FileLyrics> m_lyrics;
    service::ServiceHosts m_service_hosts;
    std::unique_ptr<controller::BoundServiceTransport> m_service_transport;
    std::unique_ptr<controller::LyricFlow> m_flow;
    std::unique_ptr<searchwindow::LyricSearchWindow> m_search_window;
    std::unique_ptr<controller::PlayerController> m_controller;
    std::unique_ptr<lyricwindows::LyricWindows> m_lyric_windows;
    std::unique_ptr<StartUpSequence> m_start_up;
    std::unique_ptr<menus::PlayerMenus> m_menus;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<MinimiseWatch> m_minimise_watch;
    std::unique_ptr<EventNotices> m_notices;
    std::unique_ptr<platform::InstanceListener> m_listener;
    binding::LazyBinding<binding::HttpBinding> m_http;
    binding::LazyBinding<binding::InstallationBinding> m_installation;
    hotkeys::DesktopHotKeys m_desktop_keys;
    std::unique_ptr<hotkeys::MainWindowKeys> m_keys;
    int m_wheel_rest { 0 }; // wheel turns short of a notch, kept for the next turn
    std::unique_ptr<FrameMediaPlayer> m_media_port;
    std::unique_ptr<mpris::MprisService> m_mpris;
    bool m_preferences_open { false };
    bool m_exiting { false };
    bool m_exit_pending { false }; // an exit given before the start-up finished
    bool m_main_destroyed { false };
    int m_start_up_notices { 0 };
    bool m_panels_notified { false };
};

} // namespace velmora::app
