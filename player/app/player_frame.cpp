#include "player/app/player_frame.h"

#include "common/engine_codes.h"
#include "common/messages.h"
#include "common/trace.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/lyrics/lyric_synchroniser.h"
#include "player/settings/window_position.h"

#include <QApplication>
#include <QWidget>

namespace velmora::app {

using namespace messages;

namespace {

// Placing windows needs the screen and the rectangles of the player's own windows.
class PlatformDesktop final : public settings::Desktop {
public:
    settings::ScreenSize screen_size() const override
    {
        auto const size = platform::screen_size();
        return { size.width, size.height };
    }
    std::optional<settings::Rectangle> window_rectangle(
        std::string_view class_name, std::string_view caption) const override
    {
        auto const window = platform::find_window(std::string(class_name).c_str(), std::string(caption).c_str());
        if (!window)
            return std::nullopt;
        auto const rect = platform::window_rect(window);
        return settings::Rectangle { rect.left, rect.top, rect.width(), rect.height() };
    }
};

constexpr std::string_view main_position_section = "MAIN_POS";
constexpr std::string_view execute_path_value = "ExecutePath";
// The player's own dialogs, closed at exit, by their captions' language texts.
constexpr int dialog_caption_texts[] = { 114, 146, 164, 178, 182 };

platform::Rect to_rect(settings::Rectangle r)
{
    return platform::Rect::from_size(r.left, r.top, r.width, r.height);
}

} // namespace

PlayerFrame::PlayerFrame(FrameSetup setup)
    : m_files(std::move(setup.files))
    , m_settings(settings::read_settings(m_files))
    , m_program_directory(std::move(setup.program_directory))
    , m_program_directory_text(m_program_directory.string() + "/")
    , m_pending_song(std::move(setup.pending_song))
    , m_publication_name(std::move(setup.publication_name))
    , m_listen_for_instances(setup.listen_for_instances)
    , m_unpacker(m_program_directory)
{ }

PlayerFrame::~PlayerFrame()
{
    shut_down();
}

bool PlayerFrame::start()
{
    m_files.registry.write(execute_path_value, m_program_directory_text);
    m_texts.set_up(m_program_directory);
    m_texts.load(m_program_directory);
    m_language_holder = { &m_texts, m_program_directory_text.c_str() };
    m_information_text = m_texts.text(TextInformation);

    m_owner = platform::create_window({ owner_window_class, owner_window_caption, 0, {}, false });
    platform::set_window_visible(m_owner, !m_settings.hidden);

    PlatformDesktop const desktop;
    auto const saved
        = settings::read_window_position(m_files.info, main_position_section, 0, 0, std::nullopt, 0, desktop);
    m_main = std::make_unique<mainwindow::MainWindow>(mainwindow::MainWindowParts { .owner = m_owner,
        .settings = &m_settings,
        .info = &m_files.info,
        .texts = &m_texts,
        .registry = &m_files.registry,
        .unpacker = &m_unpacker,
        .program_directory = m_program_directory,
        .placement = to_rect(saved.rectangle) });
    if (!m_main->handle())
        return false;
    m_publication.create(m_publication_name);
    m_publication.memory().set_volume(m_settings.volume);
    m_lyrics = std::make_unique<controller::FileLyrics>(controller::FileLyrics::Parts { .owner = m_main->handle(),
        .panels = &m_panel_port,
        .lyric_panels = &m_lyric_panels,
        .view = m_main.get(),
        .publication = &m_publication,
        .texts = &m_texts });
    m_controller
        = std::make_unique<controller::PlayerController>(controller::ControllerParts { .window = m_main->handle(),
            .settings = &m_settings,
            .texts = &m_texts,
            .publication = &m_publication,
            .view = m_main.get(),
            .panels = &m_panel_port,
            .lyrics = m_lyrics.get(),
            .launcher = &m_launcher });
    m_main->set_controller(m_controller.get());
    m_main->set_message_handler([this](platform::WindowHandle window, unsigned message, platform::WParam wparam,
                                    platform::LParam lparam) { return handle(window, message, wparam, lparam); });
    m_main->set_dock_windows([this] { return m_panels.windows(); });

    // Without a skin the player keeps running: the play list and a second instance still work.
    // With one, the window is placed again now that its size is known.
    if (m_main->apply_start_up_skin()) {
        auto const size = platform::window_rect(m_main->handle());
        auto const placed = settings::read_window_position(
            m_files.info, main_position_section, size.width(), size.height(), std::nullopt, 0, desktop);
        platform::move_window(m_main->handle(),
            platform::Rect::from_size(placed.rectangle.left, placed.rectangle.top, size.width(), size.height()));
    }
    // "minimode" starts the player in its mini window, and the main window is never shown.
    if (!m_settings.mini_mode || !m_main->enter_mini_mode())
        platform::set_window_visible(m_main->handle(), !m_settings.hidden);
    open_lyric_windows();

    if (m_listen_for_instances) {
        auto listener = platform::InstanceListener::listen(instance_channel_name, m_main->handle());
        if (listener)
            m_listener = std::move(*listener);
        else
            common::trace("the single-instance channel is not available: %s\r\n", listener.error().c_str());
    }
    m_start_up = std::make_unique<StartUpSequence>(m_main->handle(), *this);
    m_start_up->begin();
    return true;
}

// The lyric windows follow the song: its lines, its name while no line is sung, and the play
// time with the user's sync nudge for the desktop lyric.
void PlayerFrame::open_lyric_windows()
{
    m_lyric_windows = std::make_unique<lyricwindows::LyricWindows>(lyricwindows::LyricWindowsParts {
        .main_window = m_main->handle(),
        .settings = &m_settings,
        .info = &m_files.info,
        .texts = &m_texts,
        .host = { .block_name = m_publication_name,
            .play_time = [this]() -> std::optional<std::int32_t> {
                auto* const* engine = m_controller ? m_controller->engine_address() : nullptr;
                if (!engine || !*engine)
                    return std::nullopt;
                int const time = (*engine)->get_current_play_time();
                return time >= 0 ? std::optional(time) : std::nullopt;
            },
            .sync_offset = [this] { return m_lyrics ? m_lyrics->sync_offset() : 0; } },
    });
    m_main->set_song_listener([this](binding::SongRecord const* song) {
        if (!song) {
            m_lyric_windows->show_line({}, {});
            return;
        }
        std::string_view const artist = song->artist;
        std::string_view const title = song->title;
        m_lyric_windows->show_line(
            artist.empty() ? std::string(title) : std::string(artist) + " - " + std::string(title), {});
    });
    m_main->set_playing_listener([this](bool playing) { m_lyric_windows->show_playing(playing); });
    if (m_main->has_skin())
        m_lyric_windows->start(m_main->description(), m_main->section_loader());
}

void PlayerFrame::make_panel_host()
{
    m_host_block = std::make_unique<binding::PanelHostBlock>();
    m_host_block->pending_song_path = m_pending_song ? m_pending_song->c_str() : nullptr;
    m_host_block->owner_window = m_owner;
    m_host_block->engine_binding_address = m_controller->engine_address();
    m_host_block->main_window = m_main->handle();
}

void PlayerFrame::load_panel(std::string_view system_name)
{
    auto const main_rect = platform::window_rect(m_main->handle());
    auto const window
        = m_panels.load(system_name, m_host_block.get(), main_rect.left, &m_language_holder, main_rect.top);
    if (window && system_name == binding::media_library_panel)
        m_host_block->media_library_window = window;
}

void PlayerFrame::finish_panels()
{
    struct Shown {
        char const* caption;
        bool shown;
    };
    for (auto [caption, shown] : { Shown { binding::play_list_caption, m_settings.playlist_shown },
             Shown { binding::equalizer_caption, m_settings.equalizer_shown },
             Shown { binding::media_library_caption, m_settings.library_shown } })
        if (auto const window = m_panels.find(caption))
            platform::set_window_visible(window, shown && !m_settings.hidden);
    m_controller->panels_loaded();
}

void PlayerFrame::last_step()
{
    auto& http = m_http.ensure();
    if (!http.is_loaded())
        m_main->message_box(m_texts.text(TextHttpLibraryMissing), m_texts.text(mainwindow::TextCaption),
            platform::MbOk | platform::MbIconWarning);
    m_panels.send(binding::play_list_caption, PanelStartUp);
    m_panels.send(binding::play_list_caption, PanelHttpLibrary, 0, reinterpret_cast<platform::LParam>(&http));
    m_installation.ensure();
    m_panels.send_to_each(PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&m_settings));
}

void PlayerFrame::request_event_notices()
{
    // The event notices come with the notice popup; until then there is nothing to ask for.
    common::trace("event notices: none requested\r\n");
}

void PlayerFrame::step_out_of_range()
{
    m_main->message_box(m_texts.text(TextStartUpStep), m_texts.text(mainwindow::TextCaption), platform::MbOk);
}

void PlayerFrame::start_up_finished()
{
    if (m_exit_pending) {
        m_exit_pending = false;
        exit_command();
    }
}

platform::LResult PlayerFrame::handle(
    platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    switch (message) {
    case Command:
        return command(static_cast<unsigned>(wparam & 0xFFFF));
    case Timer:
        if (wparam == TimerSessionEnd) {
            end_session();
            return 0;
        }
        if (wparam == TimerExitWait) {
            platform::kill_timer(m_main->handle(), TimerExitWait);
            platform::destroy_window(m_main->handle());
            return 0;
        }
        if (!m_start_up->handle_timer(static_cast<unsigned>(wparam)))
            m_controller->handle_timer(static_cast<unsigned>(wparam));
        return 0;
    case LyricLineChanged: {
        auto const shown = lyrics::on_line_changed(wparam, lparam, m_lyrics->lyric_panels());
        m_main->show_lyric_line(shown.text, shown.begin_ms, shown.end_ms);
        auto const* line = reinterpret_cast<lyrics::LyricLine const*>(lparam);
        m_lyric_windows->show_line(shown.text, line && line->next_text ? *line->next_text : std::string {});
        return 0;
    }
    case InstanceQuery:
        return m_settings.hidden ? 1 : 0;
    case InstanceRaise:
        raise();
        return 1;
    case PanelExitComplete:
        common::trace("CMainFrame::OnExitComplete()...\r\n");
        platform::destroy_window(m_main->handle());
        return 0;
    case Close:
        exit_command();
        return 0;
    case KeyDown:
        return key_down(static_cast<unsigned>(wparam)) ? 0 : 1;
    case QueryEndSession:
        return query_end_session();
    case EndSession:
        if (wparam)
            end_session();
        return 0;
    case Destroy:
        main_window_destroyed();
        return 0;
    default: {
        platform::LResult result = 0;
        m_controller->handle_message(message, wparam, lparam, result);
        return result;
    }
    }
}

platform::LResult PlayerFrame::command(unsigned id)
{
    switch (id) {
    case CommandExit:
        exit_command();
        return 0;
    case CommandMinimize:
        minimize();
        return 0;
    case CommandTrayToggle:
        tray_toggle();
        return 0;
    case CommandTrayLyric:
        m_lyric_windows->toggle();
        return 0;
    case CommandDesktopLyric:
        m_lyric_windows->toggle_desk_lyric();
        return 0;
    case CommandMiniMode:
        m_main->enter_mini_mode();
        return 0;
    case CommandNormalMode:
        m_main->leave_mini_mode();
        return 0;
    default:
        m_controller->handle_command(id);
        return 0;
    }
}

bool PlayerFrame::key_down(unsigned virtual_key)
{
    if (virtual_key == platform::VkLeft)
        return command(CommandSeekBack), true;
    if (virtual_key == platform::VkRight)
        return command(CommandSeekForward), true;
    return false;
}

bool PlayerFrame::translate(platform::Message const& message)
{
    if (message.window == m_owner && message.message != SystemCommand && m_main && !m_main_destroyed) {
        platform::dispatch_message(message);
        platform::post_message(m_main->handle(), message.message, message.wparam, message.lparam);
        return true;
    }
    if ((message.message == KeyDown || message.message == SystemKeyDown) && message.window == main_window())
        return key_down(static_cast<unsigned>(message.wparam));
    return false;
}

// The exit command is carried out from ten seconds after the start-up's last step on. Given
// earlier, the player leaves the screen and falls silent at once and exits when the start-up
// finishes. The window goes when the panels have finished their exit; a panel that never says
// so does not keep the player alive: after three seconds the window goes anyway.
void PlayerFrame::exit_command()
{
    if (m_exiting)
        return;
    if (auto const tag_editor = platform::find_window("Tagsmith", "태그자동정리"))
        platform::send_message(tag_editor, Close);
    platform::set_window_visible(m_owner, false);
    m_main->set_player_visible(false);
    if (m_controller->engine_address() && *m_controller->engine_address()) {
        int const state = m_controller->ensure_engine().get_current_play_state();
        if (state != engine_codes::StateOther && state != engine_codes::StateStopped)
            m_controller->stop();
    }
    if (!m_start_up || !m_start_up->finished()) {
        common::trace("exit waits for the start-up to finish\r\n");
        m_exit_pending = true;
        return;
    }
    m_exiting = true;
    m_unpacker.unload();
    for (int caption : dialog_caption_texts)
        if (auto const dialog = platform::find_window(nullptr, m_texts.text(caption).c_str()))
            platform::send_message(dialog, Close);
    if (m_panels.empty()) {
        platform::destroy_window(m_main->handle());
        return;
    }
    platform::set_timer(m_main->handle(), TimerExitWait);
    m_panels.send_to_each(PanelPlayerExiting);
}

void PlayerFrame::minimize()
{
    if (m_settings.tray_on_minimize) {
        if (!m_settings.hidden)
            tray_toggle();
        return;
    }
    if (auto* widget = platform::native_widget(m_main->shown_window()))
        widget->showMinimized();
}

// Restores a player hidden in the tray (with the panels that were open), or hides a shown one.
void PlayerFrame::tray_toggle()
{
    bool const restore = m_settings.hidden || !platform::is_window_visible(m_main->shown_window());
    m_settings.hidden = !restore;
    platform::set_window_visible(m_owner, restore);
    m_main->set_player_visible(restore);
    finish_panels();
}

// A second start shows the player normally: a minimised window comes back.
void PlayerFrame::raise()
{
    platform::set_window_visible(m_owner, true);
    if (!m_settings.hidden) {
        m_main->set_player_visible(true);
        if (auto* widget = platform::native_widget(m_main->shown_window()); widget && widget->isMinimized())
            widget->showNormal();
    }
    platform::set_foreground_window(m_main->shown_window());
}

void PlayerFrame::save_settings()
{
    settings::write_settings(m_settings, m_files);
    if (!m_main_destroyed)
        m_main->write_position();
    if (m_lyric_windows)
        m_lyric_windows->write_position();
    m_files.save();
}

// The desktop session ends: everything is saved, and the panels are asked whether they agree.
// Panels that are not loaded have no say.
platform::LResult PlayerFrame::query_end_session()
{
    save_settings();
    bool agreed = true;
    for (auto caption : { binding::play_list_caption, binding::equalizer_caption, binding::media_library_caption })
        if (m_panels.find(caption) && m_panels.send(caption, PanelQueryEndSession) != 1)
            agreed = false;
    return agreed ? 1 : 0;
}

// The session is over: the player ends whatever it was doing. A message box or a panel's
// dialog still open is closed first, and the window goes once the dialog's own loop has
// returned (the player would otherwise wait in that loop for a user who has left).
void PlayerFrame::end_session()
{
    if (m_main->in_message_box() || QApplication::activeModalWidget()) {
        if (auto* modal = QApplication::activeModalWidget())
            modal->close();
        platform::set_timer(m_main->handle(), TimerSessionEnd);
        return;
    }
    platform::kill_timer(m_main->handle(), TimerSessionEnd);
    platform::destroy_window(m_main->handle());
}

void PlayerFrame::main_window_destroyed()
{
    if (m_lyrics && m_controller)
        m_lyrics->keep_changed_sync(m_controller->current_song());
    save_settings();
    m_main_destroyed = true;
    platform::post_quit_message(0);
}

void PlayerFrame::shut_down()
{
    if (!m_main)
        return;
    m_listener.reset();
    if (m_settings.color_theme)
        m_files.registry.write("ColorTheme", std::to_string(*m_settings.color_theme));
    if (auto const companion = platform::find_window("MarcatoneClass", nullptr))
        platform::send_message(companion, CompanionPlayerEnded);
    m_panels.unload_all();
    m_start_up.reset();
    m_host_block.reset();
    if (m_controller)
        m_controller->release_engine();
    m_lyric_windows.reset();
    m_controller.reset();
    m_lyrics.reset();
    m_main.reset();
    m_unpacker.unload();
    platform::destroy_window(m_owner);
    m_owner = 0;
}

} // namespace velmora::app
