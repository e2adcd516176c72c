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
#include "player/app/start_up_sequence.h"
#include "player/binding/companion_bindings.h"
#include "player/binding/http_binding.h"
#include "player/binding/panel_list.h"
#include "player/controller/file_lyrics.h"
#include "player/controller/loaded_panels.h"
#include "player/controller/outside_programs.h"
#include "player/controller/player_controller.h"
#include "player/lyricwindows/lyric_windows.h"
#include "player/mainwindow/main_window.h"
#include "player/publication/song_publication.h"
#include "player/settings/settings_files.h"
#include "player/skin/skin_package.h"

#include <filesystem>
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
};

struct FrameSetup {
    std::filesystem::path program_directory;
    settings::SettingsFiles files;
    std::optional<std::string> pending_song; // the file named on the command line
    std::string publication_name { publication::shared_song_block_name };
    bool listen_for_instances { true };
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
    settings::Settings& settings() { return m_settings; }
    settings::SettingsFiles& files() { return m_files; }
    publication::SongPublication& publication() { return m_publication; }
    binding::PanelList& panels() { return m_panels; }
    StartUpSequence& start_up() { return *m_start_up; }
    lyricwindows::LyricWindows& lyric_windows() { return *m_lyric_windows; }
    bool exiting() const { return m_exiting; }
    bool exit_pending() const { return m_exit_pending; }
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
    platform::LResult command(unsigned id);
    void exit_command();
    void minimize();
    void tray_toggle();
    void raise();
    bool key_down(unsigned virtual_key);
    void save_settings();
    platform::LResult query_end_session();
    void end_session();
    void main_window_destroyed();
    void open_lyric_windows();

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
    std::unique_ptr<controller::PlayerController> m_controller;
    std::unique_ptr<lyricwindows::LyricWindows> m_lyric_windows;
    std::unique_ptr<StartUpSequence> m_start_up;
    std::unique_ptr<platform::InstanceListener> m_listener;
    binding::LazyBinding<binding::HttpBinding> m_http;
    binding::LazyBinding<binding::InstallationBinding> m_installation;
    bool m_exiting { false };
    bool m_exit_pending { false }; // an exit given before the start-up finished
    bool m_main_destroyed { false };
};

} // namespace velmora::app
