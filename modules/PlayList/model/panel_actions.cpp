// The panel's actions: what the user does in the window and the file commands the player
// forwards (add files, a folder, an address; open and save a list), and asking the player to
// play an entry.

#include "common/codepage.h"
#include "common/engine_codes.h"
#include "common/messages.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "modules/PlayList/model/folder_scan.h"
#include "modules/PlayList/model/panel_logic.h"
#include "modules/PlayList/model/song_location.h"
#include "player/binding/engine_binding.h"

namespace velmora::playlist {

namespace msg = velmora::messages;

// An index past the end does nothing at all.
void PanelLogic::play(std::size_t index)
{
    if (index >= m_list.size())
        return;
    // The order is told first, so the player's later song query gets this entry.
    m_order.choose(index);
    m_view.list_changed();
    edited();
    // The player is asked last, after the list is redrawn and a save is scheduled.
    ask_player_to_play();
}

void PanelLogic::search_lyrics(std::size_t index)
{
    // Streams, and calls made with no host or no live main window, are ignored.
    if (index >= m_list.size() || common::names_stream(m_list[index].location) || !m_host
        || !platform::is_window(m_host->main_window))
        return;
    // The record lives on this stack frame, and only its address is sent.
    binding::SongRecord const record = make_record(m_list[index], index);
    platform::send_message(
        m_host->main_window, msg::PanelOpenLyricSearch, 0, reinterpret_cast<platform::LParam>(&record));
}

void PanelLogic::ask_player_to_play()
{
    if (!m_host || !platform::is_window(m_host->main_window))
        return;
    // Play resumes a paused song instead of starting the chosen one: stop it first.
    auto const* engine = static_cast<binding::EngineBinding* const*>(m_host->engine_binding_address);
    // engine_binding_address points to a pointer to the engine, so both levels are checked for
    // null before the state is read.
    if (engine && *engine && (*engine)->get_current_play_state() == engine_codes::StatePaused)
        platform::send_message(m_host->main_window, msg::Command, msg::PanelAskStop);
    platform::send_message(m_host->main_window, msg::Command, msg::PanelAskPlay);
}

std::size_t PanelLogic::add_entries(std::vector<NewEntry> const& entries, std::optional<std::size_t> at)
{
    // When no position is given the entries are appended. A position past the end is also treated
    // as the end.
    std::size_t const where = std::min(at.value_or(m_list.size()), m_list.size());
    // The list can take fewer than asked when it would grow past PlayList::max_entries. Only the
    // count actually added is used from here on.
    std::size_t const added = m_list.insert(entries, where);
    if (added < entries.size())
        common::trace("PlayList: %zu songs left out, the list holds at most %zu\r\n", entries.size() - added,
            PlayList::max_entries);
    // Tags are requested only for the entries just inserted, which start at `where`.
    request_tags(where, added);
    edited();
    return added;
}

std::size_t PanelLogic::add_paths(std::vector<std::string> const& paths, std::optional<std::size_t> at)
{
    std::vector<NewEntry> entries;
    for (auto const& path : paths) {
        // Blank lines, and paths that are only white space, are skipped.
        std::string_view const text = common::trim(path);
        if (text.empty())
            continue;
        // Stream addresses are kept as written, with no check on disk.
        if (is_address(text)) {
            entries.push_back({ std::string(text), {}, {}, 0 });
            continue;
        }
        auto const fs_path = to_fs_path(text);
        std::error_code error;
        if (std::filesystem::is_directory(fs_path, error)) {
            // Each folder contributes at most max_entries files. add_entries then cuts the total
            // again.
            for (auto& file : audio_files_under(fs_path, PlayList::max_entries))
                entries.push_back({ std::move(file), {}, {}, 0 });
        } else if (format_of(fs_path)) {
            // A play-list file is opened and its items are added in place of the file itself.
            auto contents = read_list(fs_path);
            if (!contents) {
                // A list that cannot be read is reported, and the remaining paths are still added.
                m_view.report(contents.error());
                continue;
            }
            for (auto& entry : entries_of(std::move(contents->items)))
                entries.push_back(std::move(entry));
        } else if (has_audio_extension(text)) {
            // Any other file is added only when it has an audio extension. Everything else is
            // silently left out.
            entries.push_back({ std::string(text), {}, {}, 0 });
        }
    }
    // All entries go in through one insert, so one tag request and one save timer cover the whole
    // batch.
    std::size_t const added = add_entries(entries, at);
    m_view.list_changed();
    return added;
}

bool PanelLogic::add_address(std::string_view address)
{
    std::string_view const text = common::trim(address);
    if (!is_address(text))
        return false;
    // add_paths turns an address into exactly one entry, so a count other than 1 means the list
    // was full.
    return add_paths({ std::string(text) }) == 1;
}

bool PanelLogic::open_list(std::filesystem::path const& path)
{
    // The file is read before anything is cleared, so a failed open leaves the current list
    // untouched.
    auto contents = read_list(path);
    if (!contents) {
        m_view.report(contents.error());
        return false;
    }
    // Queued tag requests for the old entries are dropped before those entries go.
    if (m_scanner)
        m_scanner->forget_queue();
    m_list.clear();
    m_order.reset();
    // Going through add_entries applies the entry limit, requests tags and schedules a save.
    add_entries(entries_of(std::move(contents->items)), std::nullopt);
    m_view.list_changed();
    return true;
}

bool PanelLogic::save_list(std::filesystem::path const& chosen)
{
    std::filesystem::path path = chosen;
    auto format = format_of(path);
    // A name with no known play-list format is saved as M3U8 with ".m3u8" added, so "songs"
    // becomes "songs.m3u8".
    if (!format) {
        path += ".m3u8";
        format = ListFormat::M3u8;
    }
    auto written = write_list(path, items_of(m_list), *format);
    if (!written)
        m_view.report(written.error());
    return written.has_value();
}

void PanelLogic::remove_selected()
{
    // When nothing was selected, there is no save and no redraw.
    if (m_list.remove_selected() == 0)
        return;
    edited();
    m_view.list_changed();
}

void PanelLogic::clear()
{
    // An empty list is cleared without asking.
    if (m_list.size() > 0 && !m_view.confirm_clear(m_list.size()))
        return;
    if (m_scanner)
        m_scanner->forget_queue();
    m_list.clear();
    m_order.reset();
    edited();
    m_view.list_changed();
}

bool PanelLogic::move_selected_by(int delta)
{
    // These return false when nothing moved, for example when the selection is already at the
    // edge.
    if (!m_list.move_selected_by(delta))
        return false;
    edited();
    m_view.list_changed();
    return true;
}

bool PanelLogic::move_selected_to(std::size_t target)
{
    if (!m_list.move_selected_to(target))
        return false;
    edited();
    m_view.list_changed();
    return true;
}

void PanelLogic::run_file_command(unsigned command, CommandOrigin origin)
{
    switch (command) {
    case msg::PanelAddFiles: {
        // The size before adding is the index of the first new file, since add_paths appends.
        std::size_t const first = m_list.size();
        if (add_paths(m_view.choose_files()) == 0)
            break;
        m_view.reveal(first);
        bool const add_only
            = m_settings && static_cast<FileExecuteMode>(m_settings->file_execute_mode) == FileExecuteMode::AddOnly;
        // Files chosen from the panel's own menu are never played here.
        if (origin == CommandOrigin::Player && !add_only)
            play(first);
        break;
    }
    case msg::PanelAddFolder:
        if (auto folder = m_view.choose_folder())
            add_paths({ *folder });
        break;
    case msg::PanelAddAddress:
        if (auto address = m_view.ask_address(); address && !add_address(*address))
            m_view.report("\"" + *address + "\" is no stream address (http://, https://, mms://, mmst:// or rtsp://)");
        break;
    case msg::PanelOpenList:
        if (auto path = m_view.choose_list_to_open())
            open_list(to_fs_path(*path));
        break;
    case msg::PanelSaveList:
        if (auto path = m_view.choose_list_to_save())
            save_list(to_fs_path(*path));
        break;
    default:
        break;
    }
}

} // namespace velmora::playlist
