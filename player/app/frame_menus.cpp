// The frame's menus and what their commands do beyond the controller's: skins and colour
// themes while the player runs, the language, the options that are plain switches, always on
// top, and the check marks and enabled states every menu shows.

#include "common/language_choice.h"
#include "common/messages.h"
#include "common/trace.h"
#include "platform/core/module.h"
#include "platform/gui/window_ops.h"
#include "player/app/player_frame.h"
#include "player/skin/skin_info_dialog.h"
#include "player/skin/user_theme_dialog.h"

namespace velmora::app {

using namespace messages;

namespace {

// True only when the module's file under the program directory is a regular file; a failing check
// counts as absent.
bool module_installed(std::filesystem::path const& program_directory, std::string_view system_name)
{
    std::error_code error;
    return std::filesystem::is_regular_file(program_directory / platform::module_file_name(system_name), error);
}

} // namespace

// The identifier is set before load, so load reads that language's texts; menu_texts then opens
// the file those texts name.
void PlayerFrame::set_up_language(std::uint32_t identifier)
{
    m_texts.set_up_identifier(identifier);
    m_texts.load(m_program_directory);
}

menus::MenuTexts PlayerFrame::menu_texts() const
{
    // Loaded afresh on each call, from whichever file the current texts name.
    return menus::MenuTexts(common::ProfileFile::load(m_program_directory / m_texts.file_name()));
}

void PlayerFrame::make_menus()
{
    // The callbacks capture this, so check marks, enabled states and current names are read from
    // the frame each time a menu asks.
    m_menus = std::make_unique<menus::PlayerMenus>(menus::MenuSources { .window = m_main->handle(),
        .program_directory = m_program_directory,
        .checked = [this](unsigned command) { return command_checked(command); },
        .enabled = [this](unsigned command) { return command_enabled(command); },
        .current_skin = [this] { return m_main->current_skin_name(); },
        .current_theme = [this] { return m_main->theme(); },
        .current_language = [this] { return m_language; } });
    m_menus->build(menu_texts());
    // The window's menu request opens menu index at the given point, turned into a QPoint.
    m_main->set_menu_handler([this](int index, platform::Point at) { m_menus->popup(index, QPoint(at.x, at.y)); });
    set_tooltip_language();
}

// English speakers get the English tooltips where the skin's are in another language.
void PlayerFrame::set_tooltip_language()
{
    m_main->set_english_tooltips(skin::is_english_language_file(m_texts.file_name()));
}

void PlayerFrame::choose_language(std::uint32_t identifier)
{
    // Written and saved first, then the texts reload, the menus are rebuilt from them and the
    // tooltips follow.
    m_files.info.write_int(
        common::language_setting_section, common::language_setting_key, static_cast<int>(identifier));
    m_files.info.save();
    m_language = identifier;
    set_up_language(identifier);
    m_menus->build(menu_texts());
    set_tooltip_language();
    // The tray takes the rebuilt context menu, replacing the one it had.
    if (m_tray)
        m_tray->set_menu(m_menus->menu(menus::MenuContext));
}

bool PlayerFrame::command_checked(unsigned command) const
{
    auto const& s = m_settings;
    switch (command) {
    case CommandRepeatOff:
    case CommandRepeatAll:
    case CommandRepeatOne:
        // Only the item that matches the current repeat mode is checked.
        return repeat_command(s.repeat) == command;
    case CommandShuffle:
        return s.shuffle;
    case CommandMute:
        return s.mute;
    case CommandTogglePlayList:
    case CommandToggleEqualizer:
    case CommandToggleLibrary: {
        // A panel's item is checked when the window with that caption exists and is visible; find
        // gives 0 when it is absent.
        char const* caption = command == CommandTogglePlayList ? binding::play_list_caption
            : command == CommandToggleEqualizer                ? binding::equalizer_caption
                                                               : binding::media_library_caption;
        auto const window = m_panels.find(caption);
        return window && platform::is_window_visible(window);
    }
    case CommandToggleMiniMode:
        return m_main->in_mini_mode();
    case CommandToggleDesktopLyric:
        // The desktop lyric shows among the lyric windows.
        return s.mini_lyric && s.tray_lyric;
    case CommandToggleRemainingTime:
        // Checked when time_display is off, i.e. remaining time shows.
        return !s.time_display;
    case CommandTrayLyric:
        return s.tray_lyric;
    case CommandToggleNotification:
        return s.notification;
    case CommandToggleTrayMode:
        return s.tray_on_minimize;
    case CommandToggleAlwaysOnTop:
        return s.always_on_top;
    case CommandTogglePlayOnStart:
        return s.play_on_start;
    default:
        return false;
    }
}

bool PlayerFrame::command_enabled(unsigned command) const
{
    switch (command) {
    case CommandAddFiles:
    case CommandAddFolder:
    case CommandAddAddress:
    case CommandOpenList:
    case CommandSaveList:
    case CommandTogglePlayList:
        // The play-list commands are enabled only while the play-list panel exists.
        return m_panels.find(binding::play_list_caption) != 0;
    case CommandToggleEqualizer:
        return m_panels.find(binding::equalizer_caption) != 0;
    case CommandToggleLibrary:
        return m_panels.find(binding::media_library_caption) != 0;
    case CommandPause:
    case CommandSeekBack:
    case CommandSeekForward: {
        auto* const* engine = m_controller->engine_address();
        // Pause and seek need an engine that exists and is active.
        return engine && *engine && (*engine)->is_active();
    }
    case CommandSkinInformation:
        return m_main->has_skin();
    case CommandPreferences:
        return module_installed(m_program_directory, binding::PreferencesBinding::system_name);
    case CommandAbout:
        return module_installed(m_program_directory, binding::AboutBoxBinding::system_name);
    default:
        // Commands not listed are always enabled.
        return true;
    }
}

// The commands of the menus that belong to the frame. False for every other command.
bool PlayerFrame::menu_command(unsigned command)
{
    // Commands in these ranges are taken even when they name nothing, so they never reach the
    // controller.
    if (command >= CommandSkinFirst && command <= CommandSkinLast) {
        if (auto const name = m_menus->skin_name(command); !name.empty())
            m_main->pick_skin(name);
        return true;
    }
    if (command >= CommandLanguageFirst && command <= CommandLanguageLast) {
        if (auto const identifier = m_menus->language(command))
            choose_language(*identifier);
        return true;
    }
    if (command >= ColorThemeFirstPredefined && command <= ColorThemeLastPredefined) {
        auto const themes
            = skin::predefined_themes(common::ProfileFile::load(m_program_directory / skin::theme_file_name));
        // The command's offset must fall inside the themes in the theme file: the third command
        // (offset 2) needs at least 3 themes. The command itself is the theme passed on.
        if (static_cast<std::size_t>(command - ColorThemeFirstPredefined) < themes.size())
            m_main->apply_theme(static_cast<int>(command));
        return true;
    }
    switch (command) {
    case ColorThemeOriginal: {
        // The current skin picked again: its own colours, unpacked afresh.
        std::string name = m_main->current_skin_name();
        // The extension is cut off before the pick: "Blue" plus the skin extension picks "Blue"; a
        // name that ends up empty picks nothing.
        if (name.ends_with(skin::skin_extension))
            name.resize(name.size() - skin::skin_extension.size());
        if (!name.empty())
            m_main->pick_skin(name);
        return true;
    }
    case ColorThemeUser:
        user_theme();
        return true;
    case CommandSkinInformation:
        if (m_main->has_skin())
            skin::show_skin_information(m_main->handle(), m_main->description().info(), m_texts);
        return true;
    case CommandToggleMiniMode:
        // Becomes the mini or normal command, depending on the current mode.
        this->command(m_main->in_mini_mode() ? CommandNormalMode : CommandMiniMode);
        return true;
    case CommandToggleRemainingTime:
        m_main->toggle_time_display();
        return true;
    case CommandToggleDesktopLyric:
        m_lyric_windows->toggle_desk_lyric();
        return true;
    case CommandToggleNotification:
        // These switches only flip the setting; nothing else acts on them here.
        m_settings.notification = !m_settings.notification;
        return true;
    case CommandToggleTrayMode:
        m_settings.tray_on_minimize = !m_settings.tray_on_minimize;
        return true;
    case CommandToggleAlwaysOnTop:
        m_settings.always_on_top = !m_settings.always_on_top;
        // The new state is applied to the main window and every panel.
        apply_always_on_top();
        return true;
    case CommandTogglePlayOnStart:
        m_settings.play_on_start = !m_settings.play_on_start;
        return true;
    default:
        return false;
    }
}

// The user theme dialog previews the skin's face; OK applies the new user theme at once.
void PlayerFrame::user_theme()
{
    auto const face = m_main->face_bitmap();
    // Without the skin's face bitmap no dialog opens.
    if (face.empty())
        return;
    int const theme = m_main->theme();
    auto const values = skin::theme_values(
        theme, common::ProfileFile::load(m_program_directory / skin::theme_file_name), m_files.registry);
    // The user theme is applied only when the dialog returns true.
    if (skin::run_user_theme_dialog(m_main->handle(), face, skin::user_theme_start(theme, values), m_files.registry))
        m_main->apply_theme(ColorThemeUser);
}

void PlayerFrame::apply_always_on_top()
{
    platform::set_window_topmost(m_main->handle(), m_settings.always_on_top);
    // Each panel window follows the main window's setting.
    for (auto window : m_panels.windows())
        platform::set_window_topmost(window, m_settings.always_on_top);
}

// A skin or colour theme was applied while the player runs: the settings keep the choice, the
// panels, the lyric windows and the notice popup follow, and a song that plays moves its displays on again.
void PlayerFrame::skin_changed(skin::SkinDescription const& description, int theme)
{
    m_settings.skin_file = m_main->current_skin_name();
    // A theme below 0 means none, and the registry value is removed.
    m_settings.color_theme = theme >= 0 ? std::optional(theme) : std::nullopt;
    // Kept at once, as the skin's name is: the choice outlives a player that never exits.
    if (m_settings.color_theme)
        m_files.registry.write(skin::color_theme_value, std::to_string(theme));
    else
        m_files.registry.remove(skin::color_theme_value);
    common::trace("skin applied: %s (theme %d)\r\n", m_settings.skin_file.c_str(), theme);
    if (m_lyric_windows)
        m_lyric_windows->skin_changed(description, m_main->section_loader());
    // Each panel gets the theme in the WParam and the description's address in the LParam.
    m_panels.send_to_each(
        PanelSkinChanged, static_cast<platform::WParam>(theme), reinterpret_cast<platform::LParam>(&description));
    if (m_notices)
        m_notices->skin_changed();
    auto* const* engine = m_controller->engine_address();
    // The position timer restarts only while an active engine plays.
    if (engine && *engine && (*engine)->is_active())
        platform::set_timer(m_main->handle(), TimerPosition);
}

} // namespace velmora::app
