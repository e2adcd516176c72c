/*
 * Does the media library panel's work apart from its window. start opens the database, creates the
 * scanner and the folder watcher (both only post to the panel's window), loads the lists and
 * re-scans; after that, handle dispatches each player or panel message. The browsing choice lives
 * in m_query. refresh reloads the artists and then calls refresh_browse, which reloads the albums
 * and the song listing and tells the view. Songs reach the play list as records sent to the
 * play-list window, and lyric commands go to the host's main window, after which the song's lyric
 * flag is read from its file again.
 */
#include "modules/dLibrary/model/library_logic.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/song_kind.h"
#include "common/trace.h"
#include "modules/PlayList/model/song_record.h"
#include "modules/PlayList/model/tag_reader.h"
#include "modules/dLibrary/model/lyric_editor.h"
#include "modules/lyrictag/lyric_storage.h"
#include "player/binding/engine_binding.h"

#include <algorithm>

namespace velmora::library {

namespace msg = velmora::messages;

namespace {

// "filexecutemode" as the play list takes it with 3057.
constexpr platform::WParam add_and_play = 0;
constexpr platform::WParam add_only = 1;
// 3615: what started.
constexpr platform::WParam search_begins = 1;

// The database holds UTF-8 while the play list takes the active code page, so texts are converted
// unless that code page is UTF-8 already.
std::string active_text(std::string const& utf8)
{
    return common::active_code_page() == common::CodePage::Utf8 ? utf8 : common::from_utf8(utf8);
}

// Builds the play-list record from the stored song rather than from the file: the texts are
// converted, the tags are marked as read, and the lyric flag becomes Present or None before
// make_record turns the entry into a record.
binding::SongRecord record_of(LibrarySong const& song)
{
    playlist::PlayListEntry entry;
    entry.location = song.path;
    entry.title = active_text(song.title);
    entry.artist = active_text(song.artist);
    entry.album = active_text(song.album);
    entry.length_seconds = song.length_seconds;
    entry.tags_read = true;
    entry.lyrics = song.lyrics ? playlist::LyricStatus::Present : playlist::LyricStatus::None;
    binding::SongRecord record = playlist::make_record(entry, 0);
    record.play_list_index = -1; // in no list yet
    return record;
}

} // namespace

// An empty reader falls back to playlist::read_tags, so the scanner always gets a callable reader.
LibraryLogic::LibraryLogic(LibraryView& view, std::filesystem::path database, TagReader reader)
    : m_view(view)
    , m_database_path(std::move(database))
    , m_reader(reader ? std::move(reader) : TagReader(playlist::read_tags))
{ }

LibraryLogic::~LibraryLogic()
{
    // The threads stop before the database and the window go.
    m_watcher.reset();
    // The scanner's destructor asks its thread to stop; its progress posts and the timer both
    // target m_window, so the scanner is gone before the timer is killed.
    m_scanner.reset();
    // The window is only known once start has run, so a panel that never started has no timer to
    // kill.
    if (m_window)
        platform::kill_timer(m_window, msg::LibraryRescanTimer);
}

void LibraryLogic::start(platform::WindowHandle window, binding::PanelHostBlock const* host)
{
    // The window and host are kept before the database opens, so later messages can use them even
    // when opening fails; without a database, every call that needs one returns early.
    m_window = window;
    m_host = host;
    auto opened = LibraryDatabase::open(m_database_path);
    if (!opened) {
        common::trace("MediaLibrary: %s\r\n", opened.error().c_str());
        m_view.report("The media library cannot be opened: " + opened.error());
        return;
    }
    m_database.emplace(std::move(*opened));
    // The scanner gets the path, not this connection: it opens its own on its thread. Its callback
    // only posts, so showing progress happens on this thread, in scan_moved.
    m_scanner = std::make_unique<LibraryScanner>(
        m_database_path, m_reader, [window] { platform::post_message(window, msg::LibraryScanProgress); });
    m_watcher
        = std::make_unique<FolderWatcher>([window] { platform::post_message(window, msg::LibraryFoldersChanged); });
    // The lists show what is already stored before any scan starts.
    refresh();
    watch_folders();
    // What changed while the player was not running is found now.
    if (!m_database->folders().empty())
        rescan();
}

std::optional<platform::LResult> LibraryLogic::handle(
    unsigned message, platform::WParam wparam, platform::LParam lparam)
{
    switch (message) {
    case msg::PanelSongStarted:
        // A service search for the playing song changes nothing yet: the file's lyric stays in
        // the list, following playback, until lyrics the search finds replace it.
        if (wparam == search_begins)
            return 1;
        // lparam carries the playing song's path as a null-terminated string, and zero means
        // nothing plays. The old lyric is cleared so its lines never show with the new song.
        m_playing = lparam ? std::string(reinterpret_cast<char const*>(lparam)) : std::string();
        m_lyric.clear();
        m_view.lyric_changed();
        m_view.library_changed();
        return 1;
    case msg::PanelLyricTextList:
        // The panel owns the list from now on.
        m_lyric.take(std::unique_ptr<lyrics::LyricTextList>(reinterpret_cast<lyrics::LyricTextList*>(lparam)));
        m_view.lyric_changed();
        return 1;
    case msg::PanelCurrentLine: {
        // The current line is compared before and after, so only a real move is traced.
        auto const before = m_lyric.current();
        m_lyric.set_current_document_line(static_cast<int>(wparam));
        if (auto const now = m_lyric.current(); now && now != before)
            common::trace("MediaLibrary: lyric line %zu of %zu\r\n", *now + 1, m_lyric.size());
        m_view.lyric_changed();
        return 1;
    }
    case msg::PanelLibraryState:
        return m_editor_busy ? library_busy : 0;
    case msg::PanelLeaveLibraryState:
        m_editor_busy = false;
        return 1;
    case msg::PanelLibraryEditedLyric:
        return edited_lyric();
    case msg::PanelLibraryEditedPath:
        // The pointer is into m_editor_path and stays valid until open_editor assigns that string
        // again.
        return m_editor_path.empty() ? 0 : reinterpret_cast<platform::LResult>(m_editor_path.c_str());
    case msg::PanelSettingsChanged:
        // The pointer is kept as given, not copied. A null one clears it without telling the view.
        m_settings = reinterpret_cast<settings::Settings const*>(lparam);
        if (m_settings)
            m_view.settings_changed(*m_settings);
        return 1;
    case msg::PanelPlayerExiting:
        return player_exiting();
    case msg::PanelQueryEndSession:
        return 1;
    case msg::LibraryScanProgress:
        scan_moved();
        return 0;
    case msg::LibraryFoldersChanged:
        // A folder change only sets the rescan timer; the rescan itself runs when the timer fires.
        platform::set_timer(m_window, msg::LibraryRescanTimer);
        return 0;
    case msg::Timer:
        if (wparam != msg::LibraryRescanTimer)
            return std::nullopt;
        // The timer is killed before rescanning so that it fires once for each time it is set.
        platform::kill_timer(m_window, msg::LibraryRescanTimer);
        rescan();
        return 0;
    default:
        return std::nullopt;
    }
}

platform::LResult LibraryLogic::player_exiting()
{
    m_watcher.reset();
    // Both threads are stopped before the main window is told the panel is done.
    m_scanner.reset(); // a scan in progress keeps what it stored; the next start goes on
    if (m_host && platform::is_window(m_host->main_window))
        platform::post_message(m_host->main_window, msg::PanelExitComplete);
    return 1;
}

void LibraryLogic::refresh()
{
    if (!m_database)
        return;
    m_artists = m_database->artists();
    refresh_browse();
}

void LibraryLogic::refresh_browse()
{
    if (!m_database)
        return;
    // Albums are listed only for a chosen artist; with none chosen, the album list is empty.
    m_albums = m_query.artist ? m_database->albums(*m_query.artist) : std::vector<NameCount> {};
    m_listing.reload(*m_database, m_query);
    m_view.library_changed();
}

void LibraryLogic::choose_artist(std::optional<std::string> artist)
{
    m_query.artist = std::move(artist);
    m_query.album.reset();
    refresh_browse();
}

void LibraryLogic::choose_album(std::optional<std::string> album)
{
    m_query.album = std::move(album);
    refresh_browse();
}

void LibraryLogic::set_search(std::string_view text)
{
    if (m_query.search == text)
        return;
    m_query.search = std::string(text);
    // Only the listing is searched again; artists and albums are not reloaded, unlike in
    // refresh_browse.
    m_listing.search(m_query.search);
    m_view.library_changed();
}

void LibraryLogic::sort_by(SortKey key)
{
    // Example: with Title ascending, sort_by(Title) gives descending and a second call gives
    // ascending again; sort_by(Album) then starts ascending because the key differs.
    m_query.descending = m_query.sort == key && !m_query.descending;
    m_query.sort = key;
    refresh_browse();
}

bool LibraryLogic::add_folder(std::string const& folder)
{
    if (!m_database)
        return false;
    auto added = m_database->add_folder(folder);
    if (!added) {
        m_view.report(added.error());
        return false;
    }
    // A folder already covered returns false without a message; only a new folder is watched and
    // scanned.
    if (!*added)
        return false;
    watch_folders();
    rescan();
    return true;
}

bool LibraryLogic::remove_folder(std::string const& folder)
{
    if (!m_database)
        return false;
    if (auto removed = m_database->remove_folder(folder); !removed) {
        m_view.report(removed.error());
        return false;
    }
    // No scan is needed: the database has already dropped the folder's songs, so the watch list
    // and the lists are simply reloaded.
    watch_folders();
    refresh();
    return true;
}

void LibraryLogic::rescan()
{
    // The scanner always takes the whole folder list. The view is told even without a scanner, and
    // then gets an empty status.
    if (m_database && m_scanner)
        m_scanner->request(m_database->folders());
    m_view.scan_progress(scan_status());
}

LibraryScanner::Status LibraryLogic::scan_status() const
{
    return m_scanner ? m_scanner->status() : LibraryScanner::Status {};
}

void LibraryLogic::scan_moved()
{
    auto const status = scan_status();
    m_view.scan_progress(status);
    // The lists follow each finished scan; songs stored meanwhile show up at its end.
    if (status.finished_scans != m_scans_seen) {
        m_scans_seen = status.finished_scans;
        common::trace("MediaLibrary: scanned: %zu songs, %zu read, %zu gone\r\n", status.last.listed, status.last.read,
            status.last.removed);
        refresh();
    }
}

void LibraryLogic::watch_folders()
{
    if (m_watcher && m_database)
        m_watcher->watch(m_database->folders());
}

platform::WindowHandle LibraryLogic::play_list_window() const
{
    // The play-list window is looked up by its caption on each call; when it is not found, play
    // and enqueue do nothing.
    return platform::find_window(nullptr, binding::play_list_caption);
}

bool LibraryLogic::play(std::size_t song)
{
    if (song >= m_listing.songs().size())
        return false;
    auto const window = play_list_window();
    if (!window)
        return false;
    binding::SongRecord const record = record_of(m_listing.songs()[song]);
    return platform::send_message(window, msg::PanelAddFile, add_and_play, reinterpret_cast<platform::LParam>(&record))
        != 0;
}

std::size_t LibraryLogic::enqueue(std::vector<std::size_t> const& songs)
{
    auto const window = play_list_window();
    if (!window)
        return 0;
    std::size_t added = 0;
    // Positions past the current listing are skipped, and only songs the play list answers with
    // nonzero are counted.
    for (std::size_t song : songs) {
        if (song >= m_listing.songs().size())
            continue;
        binding::SongRecord const record = record_of(m_listing.songs()[song]);
        if (platform::send_message(window, msg::PanelAddFile, add_only, reinterpret_cast<platform::LParam>(&record)))
            ++added;
    }
    return added;
}

void LibraryLogic::choose_lyric_line(std::size_t index)
{
    // document_line turns the list position into a line of the lyric document. Without such a
    // line, or without a live main window, nothing is sent.
    auto const line = m_lyric.document_line(index);
    if (!line || !m_host || !platform::is_window(m_host->main_window))
        return;
    platform::send_message(m_host->main_window, msg::PanelLibraryLineChosen, static_cast<platform::WParam>(*line));
}

void LibraryLogic::lyric_status_changed(std::string const& path)
{
    if (!m_database || path.empty())
        return;
    // The status comes from the file itself, and refresh_browse makes the lists show it.
    m_database->set_lyrics(path, playlist::read_lyric_status(path) == playlist::LyricStatus::Present);
    refresh_browse();
}

void LibraryLogic::fetch_lyrics(std::size_t song)
{
    if (song >= m_listing.songs().size() || !m_host || !platform::is_window(m_host->main_window))
        return;
    std::string const path = m_listing.songs()[song].path;
    platform::send_message(
        m_host->main_window, msg::Command, msg::CommandFetchLyrics, reinterpret_cast<platform::LParam>(path.c_str()));
    // The file's lyric status is read again after the command, so the list shows whether lyrics
    // are there now.
    lyric_status_changed(path);
}

void LibraryLogic::delete_lyrics(std::size_t song)
{
    if (song >= m_listing.songs().size() || !m_host || !platform::is_window(m_host->main_window))
        return;
    std::string const path = m_listing.songs()[song].path;
    platform::send_message(
        m_host->main_window, msg::Command, msg::CommandDeleteLyrics, reinterpret_cast<platform::LParam>(path.c_str()));
    lyric_status_changed(path);
}

std::string LibraryLogic::open_editor()
{
    // The editor's path becomes the playing path even when no text is returned, and busy is
    // cleared. A path for which common::names_stream holds gives no text.
    m_editor_path = m_playing;
    m_editor_busy = false;
    if (m_playing.empty() || common::names_stream(m_playing))
        return {};
    if (auto found = lyrictag::read_lyrics(common::to_fs_path(m_playing)))
        if (auto text = editor_text_of(found->text); !text.empty())
            return text;
    // The lyric the player shows came from elsewhere (the service): its lines, to be marked.
    std::string text;
    // The player's lines are joined by newlines without times; for example, "a" and "b" give
    // "a\nb".
    for (std::size_t line = 0; line < m_lyric.size(); ++line)
        text += (line ? "\n" : "") + m_lyric.line(line);
    return text;
}

std::optional<std::int32_t> LibraryLogic::play_time() const
{
    if (!m_host || !m_host->engine_binding_address)
        return std::nullopt;
    // engine_binding_address points to a pointer to the engine; that inner pointer may be null,
    // and an inactive engine also counts as nothing playing.
    auto* engine = *static_cast<binding::EngineBinding**>(m_host->engine_binding_address);
    if (!engine || !engine->is_active())
        return std::nullopt;
    int const milliseconds = engine->get_current_play_time();
    if (milliseconds < 0)
        return std::nullopt;
    // Milliseconds become hundredths by whole division; for example, 12345 ms gives 1234.
    return milliseconds / 10;
}

platform::LResult LibraryLogic::edited_lyric()
{
    auto text = marking_text(m_view.editor_text());
    if (!text)
        return 0;
    // The text is kept in a member so that the returned pointer stays valid after this call, until
    // the next edited_lyric.
    m_marking_answer = std::move(*text);
    // The marks are handed over: the player writes them, and songs may change again.
    m_editor_busy = false;
    return reinterpret_cast<platform::LResult>(m_marking_answer.c_str());
}

void LibraryLogic::write_edited_lyric()
{
    if (!m_host || !platform::is_window(m_host->main_window))
        return;
    platform::send_message(m_host->main_window, msg::Command, msg::CommandManualMarking);
    // An empty editor path is ignored by lyric_status_changed.
    lyric_status_changed(m_editor_path);
}

} // namespace velmora::library
