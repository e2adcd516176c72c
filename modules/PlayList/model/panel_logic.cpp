/*
 * Carries out the panel's side of the player's message protocol on top of a PlayList. start loads
 * the kept list, creates the tag scanner and places the command-line song. handle then dispatches
 * each message to a member that edits m_list, asks m_order for the next entry, and redraws through
 * m_view. Every change that moves the list's revision past m_saved_revision arms a save timer
 * through edited. The timer, the player's exit, the end of the session and the destructor all
 * write the list through save_now. Tags are read by the scanner's worker, which posts
 * PlayListTagsRead; take_tags then applies them on the window's thread.
 */
#include "modules/PlayList/model/panel_logic.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "modules/PlayList/model/song_location.h"
#include "modules/PlayList/model/tag_reader.h"

#include <cstring>
#include <utility>

namespace velmora::playlist {

namespace msg = velmora::messages;

namespace {

// A null pointer gives an empty view. A text is read up to its NUL, or up to 4096 bytes, whichever
// comes first.
std::string_view text_at(platform::LParam lparam)
{
    auto const* text = reinterpret_cast<char const*>(lparam);
    return text ? std::string_view(text, strnlen(text, 4096)) : std::string_view {};
}

} // namespace

// When no reader is given, read_tags is used, so tests can pass their own reader.
PanelLogic::PanelLogic(PanelView& view, std::filesystem::path kept_list, TagScanner::Reader reader)
    : m_view(view)
    , m_kept_list(std::move(kept_list))
    , m_reader(reader ? std::move(reader) : TagScanner::Reader(read_tags))
    , m_order(m_list)
{ }

PanelLogic::~PanelLogic()
{
    // The timer is stopped first so it cannot fire during teardown.
    if (m_window)
        platform::kill_timer(m_window, msg::PlayListSaveTimer);
    // The scanner is stopped before the final save, so its worker no longer posts once the list is
    // being written.
    m_scanner.reset();
    if (m_list.revision() != m_saved_revision)
        save_now();
}

void PanelLogic::start(platform::WindowHandle window, binding::PanelHostBlock const* host)
{
    m_window = window;
    m_host = host;
    // A list that fails to load is moved aside as "<name>.unreadable" instead of being overwritten
    // later.
    if (auto loaded = load_kept_list(m_list, m_kept_list); !loaded) {
        // The file stays as it was, beside the list that will be written.
        auto aside = m_kept_list;
        aside += ".unreadable";
        std::error_code error;
        std::filesystem::rename(m_kept_list, aside, error);
        // A file that can be neither read nor moved is never written over in this run.
        m_may_save = !error;
        common::trace("PlayList: the kept list %s (%s %s)\r\n", loaded.error().c_str(),
            error ? "left alone, not written this time:" : "kept as", error ? error.message().c_str() : aside.c_str());
    }
    // What was just loaded counts as saved, so loading alone never schedules a write.
    m_saved_revision = m_list.revision();
    m_scanner
        = std::make_unique<TagScanner>([window] { platform::post_message(window, msg::PlayListTagsRead); }, m_reader);
    // Tags are asked for the whole loaded list at once.
    request_tags(0, m_list.size());

    if (host && host->pending_song_path && *host->pending_song_path) {
        std::string_view const path = text_at(reinterpret_cast<platform::LParam>(host->pending_song_path));
        // A song already in the list is reused, not added a second time.
        auto index = m_list.find(path);
        if (!index) {
            NewEntry const entry { std::string(path), {}, {}, 0 };
            if (add_entries({ entry }, std::nullopt) == 1)
                index = m_list.size() - 1;
        }
        if (index) {
            m_list.set_current(*index);
            // The id is kept rather than the index, because the list may change before
            // PanelStartUp arrives.
            m_pending_song = m_list[*index].id;
            m_view.reveal(*index);
        }
    }
    m_view.list_changed();
}

std::optional<platform::LResult> PanelLogic::handle(unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    switch (message) {
    case msg::PanelSongQuery:
        return answer_song_query(wparam, reinterpret_cast<settings::Settings const*>(lparam));
    case msg::PanelMarkPlaying:
        return mark_playing(wparam);
    case msg::PanelAddFile:
        return add_from_outside(wparam, reinterpret_cast<binding::SongRecord const*>(lparam));
    case msg::PanelLyricStatus:
        return lyric_status(wparam, reinterpret_cast<char const*>(lparam));
    case msg::PanelSongFailed:
        return song_failed(wparam, reinterpret_cast<char const*>(lparam));
    case msg::PanelLyricsWritten:
        return lyrics_written(reinterpret_cast<char const*>(lparam));
    case msg::PanelStartUp:
        // std::exchange clears the pending id, so a second start-up message finds id 0 and plays
        // nothing.
        if (auto const index = m_list.index_of(std::exchange(m_pending_song, 0))) {
            m_order.choose(*index);
            ask_player_to_play();
        }
        return 1;
    case msg::PanelHttpLibrary:
        m_http_library = reinterpret_cast<void const*>(lparam);
        return 1;
    case msg::PanelRepeatMode: {
        PlayModes modes = m_order.modes();
        modes.repeat = msg::repeat_mode_from(static_cast<long long>(wparam));
        m_order.set_modes(modes);
        return 1;
    }
    case msg::PanelShuffle: {
        PlayModes modes = m_order.modes();
        modes.shuffle = wparam != 0;
        m_order.set_modes(modes);
        return 1;
    }
    case msg::PanelPlayListMode:
    case msg::PanelPlayListModeChanged:
        m_title_mode = wparam == 1 ? TitleMode::FileNames : TitleMode::Tags;
        m_view.list_changed();
        return 1;
    case msg::EngineStreamText:
        return stream_text(wparam, reinterpret_cast<char const*>(lparam));
    case msg::Command:
        // Only the low 16 bits of wparam carry the command number.
        run_file_command(static_cast<unsigned>(wparam & 0xFFFF), CommandOrigin::Player);
        return 0;
    case msg::PanelSettingsChanged:
        return take_settings(reinterpret_cast<settings::Settings*>(lparam));
    case msg::PanelPlayerExiting:
        return player_exiting();
    case msg::PanelQueryEndSession:
        save_now();
        return 1;
    case msg::PlayListTagsRead:
        take_tags();
        return 0;
    case msg::Timer:
        // Timers other than the save timer are left to the caller.
        if (wparam != msg::PlayListSaveTimer)
            return std::nullopt;
        platform::kill_timer(m_window, msg::PlayListSaveTimer);
        save_now();
        return 0;
    default:
        return std::nullopt;
    }
}

platform::LResult PanelLogic::answer_song_query(platform::WParam which, settings::Settings const* settings)
{
    if (settings) {
        m_order.set_modes({ .shuffle = settings->shuffle,
            .variant = PlayModes::variant_of(settings->shuffle_mode),
            .repeat = settings->repeat });
    }
    // which is 1 for the previous song, 2 for the next, and any other value for the current one.
    SongQuery const query = which == 1 ? SongQuery::Previous : which == 2 ? SongQuery::Next : SongQuery::Current;
    auto const index = m_order.answer(query);
    // With no entry to answer, the result is 0. The list is still redrawn, since the order may
    // have changed marks.
    if (!index) {
        m_view.list_changed();
        return 0;
    }
    // The tags are read on this thread when the scanner has not yet reached the entry.
    if (!m_list[*index].tags_read)
        read_tags_now(*index); // the player wants the length for its lyric search
    m_view.reveal(*index);
    m_view.list_changed();
    edited();
    // The record is kept in m_answers, not on the stack, because the player reads it through the
    // returned address after this call.
    return reinterpret_cast<platform::LResult>(m_answers.store(make_record(m_list[*index], *index)));
}

platform::LResult PanelLogic::mark_playing(platform::WParam index)
{
    // An index past the end means nothing is playing now.
    if (index >= m_list.size()) {
        m_list.set_playing(std::nullopt);
        m_view.list_changed();
        return 0;
    }
    m_list.set_current(index);
    m_list.set_playing(index);
    // Starting to play clears an earlier failure mark.
    m_list.set_failed(index, false);
    m_order.mark_playing(index);
    m_view.reveal(index);
    m_view.list_changed();
    edited();
    return 1;
}

platform::LResult PanelLogic::add_from_outside(platform::WParam mode, binding::SongRecord const* record)
{
    if (!record)
        return 0;
    auto entry = entry_from(*record);
    if (!entry)
        return 0;
    // A song already in the list is reused.
    auto index = m_list.find(entry->location);
    if (!index) {
        if (add_entries({ *entry }, std::nullopt) != 1)
            return 0;
        index = m_list.size() - 1;
    }
    m_view.reveal(*index);
    // FileExecuteMode::AddOnly (1) only reveals the entry. Every other mode also plays it.
    if (mode != static_cast<platform::WParam>(FileExecuteMode::AddOnly)) {
        m_order.choose(*index);
        ask_player_to_play();
    }
    m_view.list_changed();
    return 1;
}

std::optional<std::size_t> PanelLogic::entry_named(platform::WParam which, char const* text) const
{
    std::string_view const path = text_at(reinterpret_cast<platform::LParam>(text));
    // The index wins when the path is empty, matches that entry, or is not in the list at all. For
    // example, index 3 with a path found at 5 gives 5.
    if (which < m_list.size() && (path.empty() || m_list[which].location == path || !m_list.find(path)))
        return which;
    if (!path.empty())
        return m_list.find(path);
    return std::nullopt;
}

platform::LResult PanelLogic::lyric_status(platform::WParam which, char const* text)
{
    auto const index = entry_named(which, text);
    if (!index)
        return 0;
    // The status is read from disk for the entry's location.
    m_list.set_lyrics(*index, read_lyric_status(m_list[*index].location));
    m_view.reveal(*index);
    m_view.list_changed();
    return 1;
}

// The player could not start the entry: it is marked, keeps its own title or address, and is
// no longer the playing one.
platform::LResult PanelLogic::song_failed(platform::WParam which, char const* path)
{
    auto const index = entry_named(which, path);
    if (!index)
        return 0;
    m_list.set_failed(*index, true);
    m_list.set_stream_title(*index, {});
    // The playing mark is cleared only when it is this entry that failed.
    if (m_list.playing() == index)
        m_list.set_playing(std::nullopt);
    m_view.reveal(*index);
    m_view.list_changed();
    return 1;
}

platform::LResult PanelLogic::lyrics_written(char const* text)
{
    std::string_view const path = text_at(reinterpret_cast<platform::LParam>(text));
    if (path.empty())
        return 0;
    std::size_t found = 0;
    // Every entry with that location is marked, duplicates included, and the result is 1 when any
    // was found.
    for (std::size_t index = 0; index < m_list.size(); ++index) {
        if (m_list[index].location != path)
            continue;
        m_list.set_lyrics(index, LyricStatus::Present);
        ++found;
    }
    if (found)
        m_view.list_changed();
    return found ? 1 : 0;
}

platform::LResult PanelLogic::stream_text(platform::WParam marker, char const* text)
{
    // An empty text (the player's, when the stream stops) drops what the station announced.
    if (static_cast<std::intptr_t>(marker) != msg::stream_text_marker || !text)
        return 0;
    std::string_view const title = text_at(reinterpret_cast<platform::LParam>(text));
    auto index = m_list.playing();
    // When nothing is marked as playing, the current entry gets the title.
    if (!index)
        index = m_list.current();
    if (!index)
        return 0;
    m_list.set_stream_title(*index, title);
    m_view.list_changed();
    return 1;
}

platform::LResult PanelLogic::take_settings(settings::Settings* settings)
{
    if (!settings)
        return 0;
    // The pointer itself is kept, so later reads such as file_execute_mode see the player's record
    // as it is then.
    m_settings = settings;
    m_order.set_modes({ .shuffle = settings->shuffle,
        .variant = PlayModes::variant_of(settings->shuffle_mode),
        .repeat = settings->repeat });
    // playlist_mode 1 shows file names. Every other value shows tags.
    m_title_mode = settings->playlist_mode == 1 ? TitleMode::FileNames : TitleMode::Tags;
    m_view.settings_changed(*settings);
    m_view.list_changed();
    return 1;
}

platform::LResult PanelLogic::player_exiting()
{
    // The list is written before the player is told that the panel is done.
    save_now();
    // Posted, so the main window finishes its exit step before it hears that we are done.
    if (m_host && platform::is_window(m_host->main_window))
        platform::post_message(m_host->main_window, msg::PanelExitComplete);
    return 1;
}

bool PanelLogic::save_now()
{
    // Any pending timed save is cancelled, since this call does the write itself.
    if (m_window)
        platform::kill_timer(m_window, msg::PlayListSaveTimer);
    if (!m_may_save)
        return false;
    auto saved = save_kept_list(m_list, m_kept_list);
    if (!saved) {
        // On failure m_saved_revision stays behind, so the next edit or the destructor tries
        // again.
        common::trace("PlayList: %s\r\n", saved.error().c_str());
        return false;
    }
    m_saved_revision = m_list.revision();
    return true;
}

void PanelLogic::take_tags()
{
    if (!m_scanner)
        return;
    auto const results = m_scanner->take_results();
    if (results.empty())
        return;
    // Only tags that matched some entry move the revision and schedule a save.
    if (m_list.apply_tags(results) > 0) {
        edited();
        m_view.list_changed();
    }
}

void PanelLogic::edited()
{
    // No timer is armed before start gives a window, or when nothing has changed since the last
    // save.
    if (m_window && m_list.revision() != m_saved_revision)
        platform::set_timer(m_window, msg::PlayListSaveTimer);
}

void PanelLogic::read_tags_now(std::size_t index)
{
    std::string const location = m_list[index].location;
    // Addresses and streams have no tags to read.
    if (is_address(location) || common::names_stream(location))
        return;
    PlayList::TagResult const result { location, m_reader(location) };
    // apply_tags gives the tags to every entry with this location, not only the one at index.
    m_list.apply_tags({ &result, 1 });
}

void PanelLogic::request_tags(std::size_t first, std::size_t count)
{
    if (!m_scanner || count == 0)
        return;
    std::vector<std::string> locations;
    locations.reserve(count);
    // The range is cut at the list's end. Entries whose tags are already read are skipped.
    for (std::size_t index = first; index < first + count && index < m_list.size(); ++index)
        if (!m_list[index].tags_read)
            locations.push_back(m_list[index].location);
    m_scanner->request(std::move(locations));
}

} // namespace velmora::playlist
