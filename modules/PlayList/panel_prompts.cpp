/*
 * Shows the panel's dialogs and popup menus, each owned by the panel window kept in m_owner. File
 * choices go through the platform file dialog, or through Qt's QFileDialog when saving. A
 * cancelled choice comes back as an empty vector or nullopt. Menus are lists of text and
 * MenuAction pairs; they become panel menu items whose ids are the action values, and the id
 * picked is cast back to a MenuAction.
 */
#include "modules/PlayList/panel_prompts.h"

#include "common/codepage.h"
#include "common/song_kind.h"
#include "modules/PlayList/model/song_location.h"
#include "modules/panel/panel_dialogs.h"
#include "platform/gui/dialogs.h"

#include <QFileDialog>

namespace velmora::playlist {

namespace {

using panel::from_qt;
using panel::music_folder;
using panel::widget_of;

constexpr char const* caption = "PlayList";

// Prefixes each known song extension with "*" and joins them with ";", so extensions e and f give
// "*e;*f". The result is wrapped in description|patterns pairs that end in "||", with an all-files
// choice second.
std::string audio_filter()
{
    std::string patterns;
    for (auto const& known : common::song_extensions)
        patterns += (patterns.empty() ? "*" : ";*") + std::string(known.extension);
    return "Music (" + patterns + ")|" + patterns + "|All files (*.*)|*.*||";
}

bool run_modal(QDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// The menu item id is the MenuAction's integer value, so the value popup_menu returns maps
// straight back to an action. Entries with the None action get empty text, the form used between
// groups.
MenuAction run_menu(
    platform::WindowHandle owner, int x, int y, std::vector<std::pair<char const*, MenuAction>> const& items)
{
    std::vector<panel::MenuItem> made;
    made.reserve(items.size());
    for (auto const& [text, action] : items)
        made.push_back({ action == MenuAction::None ? std::string() : std::string(text), static_cast<int>(action) });
    return static_cast<MenuAction>(panel::popup_menu(owner, x, y, made));
}

} // namespace

std::vector<std::string> PanelPrompts::choose_files() const
{
    // Several files may be chosen, starting in the music folder.
    return platform::open_file_dialog(m_owner, { "Add files", audio_filter(), from_qt(music_folder()), true });
}

std::optional<std::string> PanelPrompts::choose_folder() const
{
    return panel::choose_folder(m_owner, "Add a folder");
}

std::optional<std::string> PanelPrompts::ask_address() const
{
    return panel::ask_text(m_owner, "Add a stream address", "Address (http://, https://, mms://, rtsp://):", "http://");
}

std::optional<std::string> PanelPrompts::choose_list_to_open() const
{
    // The dialog allows one choice, so only the first path is kept. An empty result means the user
    // cancelled.
    auto chosen = platform::open_file_dialog(m_owner,
        { "Open a play list", "Play lists (*.m3u;*.m3u8;*.pls)|*.m3u;*.m3u8;*.pls|All files (*.*)|*.*||",
            from_qt(music_folder()), false });
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

std::optional<std::string> PanelPrompts::choose_list_to_save() const
{
    // Uses Qt's dialog directly for save mode and a default suffix. A name typed without an
    // extension gets "m3u8".
    QFileDialog dialog(widget_of(m_owner), "Save the play list", music_folder(),
        "M3U8 play list (*.m3u8);;M3U play list (*.m3u);;PLS play list (*.pls)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("m3u8");
    if (!run_modal(dialog) || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return from_qt(dialog.selectedFiles().front());
}

void PanelPrompts::report(std::string_view message) const
{
    platform::message_box(m_owner, message, caption, platform::MbOk | platform::MbIconWarning);
}

bool PanelPrompts::confirm_clear(std::size_t count) const
{
    // Builds the count into the question: 1 gives "Its 1 entry goes", and 3 gives "Its 3 entries
    // go". The answer is true only for Yes.
    std::string const question = "Clear the play list? Its " + std::to_string(count)
        + (count == 1 ? " entry goes" : " entries go") + " and cannot be brought back.";
    return platform::message_box(m_owner, question, caption, platform::MbYesNo | platform::MbIconQuestion)
        == platform::IdYes;
}

MenuAction PanelPrompts::add_menu(int x, int y) const
{
    return run_menu(m_owner, x, y,
        { { "Add files...", MenuAction::AddFiles }, { "Add a folder...", MenuAction::AddFolder },
            { "Add a stream address...", MenuAction::AddAddress }, { "", MenuAction::None },
            { "Open a play list...", MenuAction::OpenList }, { "Save the play list...", MenuAction::SaveList } });
}

MenuAction PanelPrompts::list_menu(int x, int y, bool on_entries) const
{
    std::vector<std::pair<char const*, MenuAction>> items;
    // The entry actions come first, and only when entries are selected. The general group below
    // always follows.
    if (on_entries)
        items = { { "Play", MenuAction::Play }, { "Remove", MenuAction::Remove }, { "Move up", MenuAction::MoveUp },
            { "Move down", MenuAction::MoveDown }, { "", MenuAction::None },
            { "Search lyrics...", MenuAction::SearchLyrics }, { "", MenuAction::None } };
    for (auto const& item : std::initializer_list<std::pair<char const*, MenuAction>> {
             { "Select all", MenuAction::SelectAll }, { "", MenuAction::None },
             { "Add files...", MenuAction::AddFiles }, { "Add a folder...", MenuAction::AddFolder },
             { "Add a stream address...", MenuAction::AddAddress }, { "", MenuAction::None },
             { "Open a play list...", MenuAction::OpenList }, { "Save the play list...", MenuAction::SaveList },
             { "", MenuAction::None }, { "Clear the list", MenuAction::Clear } })
        items.push_back(item);
    return run_menu(m_owner, x, y, items);
}

} // namespace velmora::playlist
