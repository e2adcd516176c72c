#pragma once
// The media library panel apart from its window: the library of the user's folders (kept in
// SQLite, scanned on a thread, watched for changes), browsing by artist and album, search as
// you type, sorting, playing and enqueueing through the play list, the lyric of the playing
// song with its current line, and the lyric editor whose text manual marking writes into the
// song file. It answers every message the player sends the media library. It runs without Qt;
// the window gives it a LibraryView.
//
// A NOTE ON THREADS: everything runs on the thread of the panel's window (the player's
// user-interface thread). The scanner and the folder watcher only post to the window.

#include "modules/dLibrary/model/folder_watcher.h"
#include "modules/dLibrary/model/library_database.h"
#include "modules/dLibrary/model/library_scan.h"
#include "modules/dLibrary/model/lyric_view.h"
#include "modules/dLibrary/model/song_listing.h"
#include "platform/core/window.h"
#include "player/binding/panel_contract.h"
#include "player/settings/settings.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::library {

// What the window does for the panel. The defaults show nothing and hold no editor text.
class LibraryView {
public:
    virtual ~LibraryView() = default;
    // The lists (artists, albums, songs) changed.
    virtual void library_changed() { }
    // A scan moved on or ended.
    virtual void scan_progress(LibraryScanner::Status const&) { }
    // The lyric, or its current line, changed.
    virtual void lyric_changed() { }
    // The editor's text, in the active code page.
    virtual std::string editor_text() { return {}; }
    // The player's settings arrived or changed (whether the panel is shown).
    virtual void settings_changed(settings::Settings const&) { }
    virtual void report(std::string_view /*message*/) { }
};

// The answer of 4795 while the editor holds marks not yet written.
inline constexpr platform::LResult library_busy = 2;

class LibraryLogic {
public:
    explicit LibraryLogic(LibraryView&, std::filesystem::path database = library_database_path(), TagReader = {});
    ~LibraryLogic();
    LibraryLogic(LibraryLogic const&) = delete;
    LibraryLogic& operator=(LibraryLogic const&) = delete;

    // Opens the library (a database that cannot be opened leaves the panel without one, and it
    // says so), re-scans its folders and watches them. window: the panel's window, for the
    // scanner's and watcher's posts and the timer.
    void start(platform::WindowHandle window, binding::PanelHostBlock const* host);

    // A message of the panel contract, or one of the panel's own; none for any other.
    std::optional<platform::LResult> handle(unsigned message, platform::WParam, platform::LParam);

    bool has_database() const { return m_database.has_value(); }
    binding::PanelHostBlock const* host() const { return m_host; }
    settings::Settings const* settings() const { return m_settings; }

    // Browsing: the artists, the albums of the chosen artist, and the songs the choice and the
    // search leave, in the chosen order.
    std::vector<NameCount> const& artists() const { return m_artists; }
    std::vector<NameCount> const& albums() const { return m_albums; }
    std::vector<LibrarySong> const& songs() const { return m_listing.songs(); }
    SongQuery const& query() const { return m_query; }
    void choose_artist(std::optional<std::string> artist);
    void choose_album(std::optional<std::string> album);
    void set_search(std::string_view text); // UTF-8
    // Sorting by the same key again reverses the order.
    void sort_by(SortKey);
    std::vector<std::string> folders() { return m_database ? m_database->folders() : std::vector<std::string> {}; }
    int song_count() { return m_database ? m_database->song_count() : 0; }

    // The library's folders. Adding one (or re-scanning) starts a scan.
    bool add_folder(std::string const& folder);
    bool remove_folder(std::string const& folder);
    void rescan();
    LibraryScanner::Status scan_status() const;

    // Play list: the song is added (when not listed yet) and played, or only added.
    bool play(std::size_t song);
    std::size_t enqueue(std::vector<std::size_t> const& songs);
    std::string const& playing_path() const { return m_playing; }

    // The lyric list: the player seeks the song to the picked line.
    LyricView const& lyric() const { return m_lyric; }
    void choose_lyric_line(std::size_t index);

    // The player fetches lyrics into the song's file, or deletes the file's lyrics; the
    // library then reads the file's lyric status again.
    void fetch_lyrics(std::size_t song);
    void delete_lyrics(std::size_t song);

    // The editor: the playing song's lyric to edit (from its file, else the lines the player
    // shows, without times), marked lines, and manual marking through the player.
    std::string open_editor();
    void editor_edited() { m_editor_busy = true; }
    bool editor_busy() const { return m_editor_busy; }
    std::string const& editor_path() const { return m_editor_path; }
    // The current play time, in hundredths of a second; none when nothing plays.
    std::optional<std::int32_t> play_time() const;
    void write_edited_lyric();

private:
    void refresh();
    void refresh_browse();
    void scan_moved();
    void watch_folders();
    void lyric_status_changed(std::string const& path);
    platform::WindowHandle play_list_window() const;
    platform::LResult edited_lyric();
    platform::LResult player_exiting();

    LibraryView& m_view;
    std::filesystem::path m_database_path;
    TagReader m_reader;
    std::optional<LibraryDatabase> m_database;
    platform::WindowHandle m_window { 0 };
    binding::PanelHostBlock const* m_host { nullptr };
    settings::Settings const* m_settings { nullptr };

    SongQuery m_query;
    std::vector<NameCount> m_artists;
    std::vector<NameCount> m_albums;
    SongListing m_listing;
    std::size_t m_scans_seen { 0 };

    std::string m_playing;
    LyricView m_lyric;
    std::string m_editor_path;
    std::string m_marking_answer; // what 4836 points to
    bool m_editor_busy { false };

    std::unique_ptr<LibraryScanner> m_scanner;
    std::unique_ptr<FolderWatcher> m_watcher;
};

} // namespace velmora::library
