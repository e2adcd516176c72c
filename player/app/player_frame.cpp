#include "player/app/player_frame.h"

#include "common/codepage.h"
#include "common/engine_codes.h"
#include "common/language_choice.h"
#include "common/messages.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "http/tqscom.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/input.h"
#include "platform/gui/window_ops.h"
#include "player/app/file_associations.h"
#include "player/hotkeys/hot_key_dispatch.h"
#include "player/lyrics/lyric_synchroniser.h"
#include "player/service/endpoints.h"
#include "player/service/service_hosts.h"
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
    , m_engine(setup.engine)
    , m_tray_available(std::move(setup.tray_available))
    , m_unpacker(m_program_directory)
{ }

PlayerFrame::~PlayerFrame()
{
    shut_down();
}

bool PlayerFrame::start()
{
    m_files.registry.write(execute_path_value, m_program_directory_text);
    m_language
        = common::choose_language(m_program_directory, common::chosen_language(m_files.info), common::desktop_locale());
    set_up_language(m_language);
    m_language_holder = { &m_texts, m_program_directory_text.c_str() };
    m_information_text = m_texts.text(TextInformation);
    m_settings.fonts = settings::read_font_records(m_files.info, m_texts);

    // Hidden in a tray the desktop does not show, the player could not be found again: it
    // starts minimised instead.
    bool const start_minimised = m_settings.hidden && !tray_available();
    if (start_minimised)
        m_settings.hidden = false;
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
    if (!m_engine) {
        m_bound_engine = std::make_unique<controller::BoundEngine>(m_main->handle(), m_settings);
        m_engine = m_bound_engine.get();
    }
    m_service_hosts = service::load_service_hosts(m_program_directory / service::service_file_name);
    m_service_transport = std::make_unique<controller::BoundServiceTransport>([this] { return m_http.get(); });
    m_flow = std::make_unique<controller::LyricFlow>(controller::LyricFlow::Parts { .lyrics = m_lyrics.get(),
        .panels = &m_panel_port,
        .transport = m_service_transport.get(),
        .hosts = m_service_hosts,
        .total_play_time_ms = [this] { return m_engine->get_total_play_time(); } });
    m_controller
        = std::make_unique<controller::PlayerController>(controller::ControllerParts { .window = m_main->handle(),
            .engine = m_engine,
            .settings = &m_settings,
            .texts = &m_texts,
            .publication = &m_publication,
            .view = m_main.get(),
            .panels = &m_panel_port,
            .lyrics = m_flow.get(),
            .launcher = &m_launcher });
    m_main->set_controller(m_controller.get());
    m_keys = std::make_unique<hotkeys::MainWindowKeys>(m_main->handle());
    m_settings.hot_keys.bind(m_main->handle());
    if (m_settings.hot_keys.enabled())
        register_hot_keys();
    m_main->set_message_handler([this](platform::WindowHandle window, unsigned message, platform::WParam wparam,
                                    platform::LParam lparam) { return handle(window, message, wparam, lparam); });
    m_main->set_dock_windows([this] { return m_panels.windows(); });
    m_main->set_skin_changed_handler(
        [this](skin::SkinDescription const& description, int theme) { skin_changed(description, theme); });
    make_menus();

    // Without a skin the player keeps running: the play list and a second instance still work.
    // With one, the window is placed again now that its size is known.
    if (m_main->apply_start_up_skin()) {
        auto const size = platform::window_rect(m_main->handle());
        auto const placed = settings::read_window_position(
            m_files.info, main_position_section, size.width(), size.height(), std::nullopt, 0, desktop);
        platform::move_window(m_main->handle(),
            platform::Rect::from_size(placed.rectangle.left, placed.rectangle.top, size.width(), size.height()));
        m_settings.skin_file = m_main->current_skin_name();
    }
    // "minimode" starts the player in its mini window, and the main window is never shown.
    if (!m_settings.mini_mode || !m_main->enter_mini_mode())
        platform::set_window_visible(m_main->handle(), !m_settings.hidden);
    if (auto* widget = platform::native_widget(m_main->shown_window()); widget && start_minimised)
        widget->showMinimized();
    if (m_settings.always_on_top)
        apply_always_on_top();
    m_tray = std::make_unique<TrayIcon>(m_main->handle());
    m_tray->show(m_menus->menu(menus::MenuContext));
    if (auto* widget = platform::native_widget(m_main->handle()))
        m_minimise_watch = std::make_unique<MinimiseWatch>(widget, [this] { desktop_minimised(); });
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
    publish_media_player();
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
                // An engine not put to work yet is not bound for this.
                if (!engine_in_use())
                    return std::nullopt;
                int const time = m_engine->get_current_play_time();
                return time >= 0 ? std::optional(time) : std::nullopt;
            },
            .sync_offset = [this] { return m_lyrics ? m_lyrics->sync_offset() : 0; } },
        .context_menu = [this](platform::Point at) { m_menus->popup(menus::MenuContext, QPoint(at.x, at.y)); },
    });
    m_main->set_song_listener([this](binding::SongRecord const* song) {
        if (!song) {
            m_lyric_windows->show_stopped();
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
    // Panels reach the engine through the binding; an engine given by the setup has none.
    m_host_block->engine_binding_address = m_bound_engine ? m_bound_engine->binding_address() : nullptr;
    m_host_block->main_window = m_main->handle();
    platform::post_message(m_main->handle(), StartUpNotice); // the window is up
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
    if (!m_panels_notified) {
        m_panels_notified = true;
        platform::post_message(m_main->handle(), StartUpNotice); // the panels are in place
    }
}

void PlayerFrame::last_step()
{
    auto& http = m_http.ensure();
    if (!http.is_loaded())
        m_main->message_box(m_texts.text(TextHttpLibraryMissing), m_texts.text(mainwindow::TextCaption),
            platform::MbOk | platform::MbIconWarning);
    m_panels.send(binding::play_list_caption, PanelStartUp);
    m_panels.send(binding::play_list_caption, PanelHttpLibrary, 0, reinterpret_cast<platform::LParam>(&http));
    // The desktop entry and icons where missing; default applications only when the user asked.
    register_file_associations(m_installation.ensure(), m_program_directory, false, &m_launcher);
    m_panels.send_to_each(PanelSettingsChanged, 0, reinterpret_cast<platform::LParam>(&m_settings));
    if (m_settings.always_on_top)
        apply_always_on_top();
    // A player started hidden in the tray asks whether to play, once the start-up step is over.
    if (m_settings.hidden)
        platform::set_timer(m_main->handle(), TimerTrayStartQuestion);
    platform::post_message(m_main->handle(), StartUpNotice); // the HTTP library is loaded
}

// Three stages of the start-up tell the main window they are done (the window, the panels, the
// HTTP library); at the third, and only then, the start-up ping goes half a second later.
void PlayerFrame::start_up_notice()
{
    if (++m_start_up_notices == 3)
        platform::set_timer(m_main->handle(), TimerStartUpPing);
}

void PlayerFrame::start_up_ping()
{
    platform::kill_timer(m_main->handle(), TimerStartUpPing);
    if (auto const url = service::statistics_url(m_service_hosts, service::StatisticsPing::StartUp))
        m_service_transport->send_and_forget(url->c_str());
}

void PlayerFrame::request_event_notices()
{
    auto const url = service::event_notice_url(service::load_service_hosts());
    m_notices = std::make_unique<EventNotices>(EventNoticeParts { .main_window = m_main->handle(),
        .owner = m_owner,
        .settings = &m_settings,
        .info = &m_files.info,
        .http = m_http.get(),
        .launcher = &m_launcher,
        .description
        = [this]() -> skin::SkinDescription const* { return m_main->has_skin() ? &m_main->description() : nullptr; },
        .theme = [this] { return m_main->theme(); },
        .theme_values =
            [this] {
                return skin::theme_values(m_main->theme(),
                    common::ProfileFile::load(m_program_directory / skin::theme_file_name), m_files.registry);
            },
        .query_url = url ? *url : std::string() });
    m_notices->request();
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
    platform::WindowHandle window, unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    auto const result = handle_message(window, message, wparam, lparam);
    // What may have changed the play state, the song or a setting is told to the desktop.
    switch (message) {
    case Timer:
        // The fast timers only move the position, which the desktop reads when it wants it.
        if (wparam == TimerPublication || wparam == TimerSpectrum)
            break;
        [[fallthrough]];
    case Command:
    case HotKey:
    case MouseWheel:
    case EngineEndOfPlay:
    case EngineStreamText:
    case InstanceOpenFile:
        if (m_mpris && !m_main_destroyed)
            m_mpris->refresh();
        break;
    default:
        break;
    }
    return result;
}

platform::LResult PlayerFrame::handle_message(
    platform::WindowHandle, unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    switch (message) {
    case Command:
        return command(static_cast<unsigned>(wparam & 0xFFFF), lparam);
    case Timer:
        if (wparam == TimerSessionEnd) {
            end_session();
            return 0;
        }
        if (wparam == TimerStartUpPing) {
            start_up_ping();
            return 0;
        }
        if (wparam == TimerTrayStartQuestion) {
            platform::kill_timer(m_main->handle(), TimerTrayStartQuestion);
            ask_tray_start();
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
    case PanelLibraryLineChosen:
        // The user picked a line in the media library's lyric list: the song goes there.
        if (auto const position = m_lyrics->line_start_ms(static_cast<int>(wparam)); position && engine_active())
            m_controller->seek_to(*position);
        return 0;
    case LyricLineChanged: {
        auto const shown = lyrics::on_line_changed(wparam, lparam, m_lyrics->lyric_panels());
        m_main->show_lyric_line(shown.text, shown.begin_ms, shown.end_ms);
        auto const* line = reinterpret_cast<lyrics::LyricLine const*>(lparam);
        m_lyric_windows->show_line(shown.text, line && line->next_text ? *line->next_text : std::string {});
        return 0;
    }
    case StartUpNotice:
        start_up_notice();
        return 0;
    case PanelOpenLyricSearch:
        if (lparam)
            open_lyric_search(*reinterpret_cast<binding::SongRecord const*>(lparam));
        return 0;
    case SearchWindowChosenLyric:
        if (lparam) {
            std::unique_ptr<controller::ChosenLyric> const chosen(reinterpret_cast<controller::ChosenLyric*>(lparam));
            m_flow->chosen_lyric(*chosen);
        }
        return 0;
    case NoticeReply:
        if (m_notices)
            m_notices->reply(wparam, lparam);
        else if (auto* http = m_http.get(); http && lparam)
            http->delete_response(reinterpret_cast<TqsReply const*>(lparam)->handle);
        return 0;
    case NoticeNeverShow:
        if (m_notices)
            m_notices->never_show(reinterpret_cast<char const*>(lparam));
        return 0;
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
    case SystemKeyDown:
        return key_down(static_cast<unsigned>(wparam), message == SystemKeyDown) ? 0 : 1;
    case HotKey:
        hot_key(static_cast<int>(wparam));
        return 0;
    case MouseWheel:
        wheel(wparam);
        return 0;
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

platform::LResult PlayerFrame::command(unsigned id, platform::LParam lparam)
{
    switch (id) {
    case CommandManualMarking:
        m_lyrics->manual_marking();
        return 0;
    case CommandFetchLyrics:
        m_lyrics->fetch_lyrics(lyric_command_song(lparam));
        return 0;
    case CommandDeleteLyrics:
        m_lyrics->delete_lyrics(lyric_command_song(lparam).path);
        return 0;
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
    case CommandPlayPause:
        return command(hotkeys::play_pause_command(play_state()));
    case CommandPreferences:
        open_preferences();
        return 0;
    case CommandLyricSearch:
        open_lyric_search(m_controller->current_song());
        return 0;
    default:
        if (!menu_command(id))
            m_controller->handle_command(id);
        return 0;
    }
}

controller::SongRecord PlayerFrame::lyric_command_song(platform::LParam path) const
{
    controller::SongRecord const& playing = m_controller->current_song();
    auto const* named = reinterpret_cast<char const*>(path);
    if (!named || std::string_view(named) == playing.path)
        return playing;
    controller::SongRecord song {};
    common::copy_cut(song.path, sizeof song.path, named);
    song.play_list_index = -1;
    return song;
}

// The window is made once and kept: closing it only hides it, and its search forgets what was
// on its way. It has no Qt parent: the main window's widget goes by Qt's own deletion, and
// must not take the dialog with it.
void PlayerFrame::open_lyric_search(binding::SongRecord const& song)
{
    if (!m_search_window) {
        m_search_window = std::make_unique<searchwindow::LyricSearchWindow>(
            searchwindow::LyricSearchWindow::Parts { .main_window = m_main->handle(),
                .transport = m_service_transport.get(),
                .hosts = m_service_hosts,
                .texts = &m_texts });
    }
    m_search_window->open_for(song);
}

bool PlayerFrame::translate(platform::Message const& message)
{
    if (message.window == m_owner && message.message != SystemCommand && m_main && !m_main_destroyed) {
        platform::dispatch_message(message);
        platform::post_message(m_main->handle(), message.message, message.wparam, message.lparam);
        return true;
    }
    if ((message.message == KeyDown || message.message == SystemKeyDown) && message.window == main_window())
        return key_down(static_cast<unsigned>(message.wparam), message.message == SystemKeyDown);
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
    if (engine_in_use()) {
        int const state = m_engine->get_current_play_state();
        if (state != engine_codes::StateOther && state != engine_codes::StateStopped)
            m_controller->stop();
    }
    if (!m_start_up || !m_start_up->finished()) {
        common::trace("exit waits for the start-up to finish\r\n");
        m_exit_pending = true;
        return;
    }
    m_exiting = true;
    m_tray.reset();
    m_unpacker.unload();
    if (m_search_window)
        m_search_window->close();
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

bool PlayerFrame::tray_available() const
{
    return m_tray_available ? m_tray_available() : TrayIcon::desktop_has_tray();
}

void PlayerFrame::minimize()
{
    if (m_settings.tray_on_minimize && tray_available()) {
        if (!m_settings.hidden)
            tray_toggle();
        return;
    }
    if (auto* widget = platform::native_widget(m_main->shown_window()))
        widget->showMinimized();
    common::trace("minimised\r\n");
}

// Restores a player hidden in the tray (with the panels that were open) or minimised, or hides
// a shown one. Where the desktop has no tray, hiding would leave no way back: the player
// minimises instead.
void PlayerFrame::tray_toggle()
{
    auto* widget = platform::native_widget(m_main->shown_window());
    bool const minimised = widget && widget->isMinimized();
    bool const restore = m_settings.hidden || minimised || !platform::is_window_visible(m_main->shown_window());
    if (!restore && !tray_available()) {
        common::trace("the desktop has no tray: minimised instead of hidden\r\n");
        if (widget)
            widget->showMinimized();
        return;
    }
    if (minimised)
        widget->showNormal();
    show_player(restore);
}

void PlayerFrame::show_player(bool shown)
{
    m_settings.hidden = !shown;
    platform::set_window_visible(m_owner, shown);
    m_main->set_player_visible(shown);
    finish_panels();
}

// The desktop minimised the window (its task bar, a key): with "traymode" the player goes into
// the tray instead, as the hide button takes it there.
void PlayerFrame::desktop_minimised()
{
    if (m_settings.tray_on_minimize && !m_settings.hidden && !m_exiting && tray_available())
        show_player(false);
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

bool PlayerFrame::engine_in_use() const
{
    return m_engine != nullptr && (!m_bound_engine || m_bound_engine->bound());
}

int PlayerFrame::play_state() const
{
    return engine_in_use() ? m_engine->get_current_play_state() : engine_codes::StateOther;
}

bool PlayerFrame::engine_active() const
{
    int const state = play_state();
    return state == engine_codes::StatePlaying || state == engine_codes::StatePaused;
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
    m_mpris.reset();
    hotkeys::unregister_hot_keys(m_settings.hot_keys, m_desktop_keys);
    if (m_settings.color_theme)
        m_files.registry.write("ColorTheme", std::to_string(*m_settings.color_theme));
    if (auto const companion = platform::find_window("MarcatoneClass", nullptr))
        platform::send_message(companion, CompanionPlayerEnded);
    m_panels.unload_all();
    m_start_up.reset();
    m_notices.reset();
    m_minimise_watch.reset();
    m_tray.reset();
    m_menus.reset();
    m_host_block.reset();
    if (m_bound_engine)
        m_bound_engine->release();
    m_search_window.reset();
    m_lyric_windows.reset();
    m_controller.reset();
    m_flow.reset();
    m_bound_engine.reset(); // Release, then unload
    m_lyrics.reset();
    m_main.reset();
    m_unpacker.unload();
    platform::destroy_window(m_owner);
    m_owner = 0;
}

} // namespace velmora::app
