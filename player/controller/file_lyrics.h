#pragma once
// The lyrics of the playing song as far as the song file itself carries them: at song start
// the lyric-tag reader (QXD.so) is asked for the file's lyrics, which are loaded into the
// player's one LyricDocument, handed to the media library panel and published in the shared
// song block; the 100 ms position tick moves the current line (the document then sends
// LyricLineChanged to the main window); the user's sync nudge moves the line too and, when the
// song is left, is written back into the file through the lyric-tag library (TQSGenDll.so).
//
// Asking the lyrics service for songs without lyrics of their own is the retrieval flow's work
// (LyricFlow), which builds its song start from the pieces below and loads what it finds here.

#include "common/language.h"
#include "player/binding/lyric_tag_bindings.h"
#include "player/controller/player_ports.h"
#include "player/lyrics/bound_services.h"
#include "player/lyrics/lyric_document.h"
#include "player/lyrics/lyric_marking.h"
#include "player/lyrics/lyric_services.h"
#include "player/lyrics/song_change.h"
#include "player/lyrics/sync_offset.h"
#include "player/publication/song_publication.h"

#include <memory>
#include <optional>

namespace velmora::controller {

class FileLyrics final : public SongLyrics {
public:
    struct Parts {
        platform::WindowHandle owner { 0 }; // receives LyricLineChanged
        PanelPort* panels { nullptr }; // the media library's text list
        lyrics::LyricPanels* lyric_panels { nullptr };
        PlayerView* view { nullptr }; // message boxes of the marking
        publication::SongPublication* publication { nullptr };
        common::LanguageTable const* texts { nullptr };
    };

    explicit FileLyrics(Parts);
    ~FileLyrics() override;

    void leave_song(SongRecord const& leaving, std::string_view next_path, bool selected_song) override;
    void reset_displays(std::string_view next_path) override;
    int song_started(SongRecord const&) override;
    void stream_started(SongRecord const&) override;
    void tick(std::int32_t play_time_ms) override;
    void seek(std::int32_t play_time_ms) override;
    void playback_stopped() override { }
    bool is_song(std::string_view path) const override;
    int line_count() const override { return static_cast<int>(m_document.lines().size()); }
    void sync_plus() override { m_offset.plus(); }
    void sync_minus() override { m_offset.minus(); }
    // The lyric time is the play time plus this: the user's nudge, less the play time a radio
    // title's lyrics start from.
    std::int32_t sync_offset() const override;

    // The player ends: a changed sync of the song's own lyrics is written back, as a song
    // change would have done.
    void keep_changed_sync(SongRecord const& song);

    // The lyric commands the media library and the menus send: the library's edited lyric
    // written into its file, lyrics fetched into a song's file, a file's lyrics deleted.
    void manual_marking() { m_marking.manual_marking(); }
    void fetch_lyrics(SongRecord const& song);
    void delete_lyrics(std::string const& path);
    // Where the song must stand for a line of the lyric to show (the user's sync nudge
    // included), in milliseconds; none for a line that is not there.
    std::optional<int> line_start_ms(int line) const;

    lyrics::LyricDocument const& document() const { return m_document; }
    lyrics::LyricPanels& lyric_panels() { return *m_parts.lyric_panels; }
    bool lyrics_from_file() const { return m_from_file; }

    // The pieces of a song start.
    // The same song again with its lyrics still loaded: they start over from the first line.
    // False when the document belongs to another song.
    bool restart_same_song(SongRecord const&);
    // The lyric-tag reader's mode for the file: 0 none, 1 line-timed, 2 or 3 word-timed.
    int file_lyric_mode(SongRecord const&);
    // The file's own lyrics into the document, the panel and the shared block. False when the
    // file has none that load.
    bool load_from_file(SongRecord const&);
    // Lyrics that did not come from the song's file (the service, the search window, the media
    // library): the document is keyed by `key` (empty: never written into a file), the text
    // list goes to the panel, and the block gets the line-timed frame or, for word-timed
    // lyrics, `word_timed_data` as received. False, with nothing changed, when the text yields
    // no lines.
    bool load_text(SongRecord const&, std::string_view text, std::string const& key, std::string_view word_timed_data,
        bool from_file = false);
    // No lyrics: the panel hears null, the block "no lyric" with the song's captions.
    void show_no_lyrics(SongRecord const&);
    // The lyrics go, the song stays (a radio station's next title): the panel hears null and the
    // block holds no lyric; its texts stay as they are.
    void drop_lyrics();
    // The leaving song's lyrics go into its file now that the new song has started.
    void finish_leaving();
    // Lyrics chosen for a song that is not playing: written into its file at once (through a
    // document of their own, so only lyrics that load are written), and the play list told.
    // True when the library wrote them.
    bool mark_into_file(std::string_view text, std::string const& path, int playlist_index);
    // The user's marking commands (manual marking, automatic fetch into a file).
    lyrics::LyricMarking& marking() { return m_marking; }
    // Play times count from here (a radio title's lyrics start when the title changed).
    void set_time_base(std::int32_t play_time_ms) { m_time_base = play_time_ms; }

private:
    class Boxes;

    void hand_text_list(publication::ArtistAndTitle const&);
    void publish(publication::ArtistAndTitle const&, TQSDataCls const&);
    publication::ArtistAndTitle captions(SongRecord const&) const;
    std::uint32_t synchronised_time(std::int32_t play_time_ms) const;

    Parts m_parts;
    std::unique_ptr<Boxes> m_boxes;
    lyrics::BoundLyricTagLibrary m_tag_library;
    lyrics::LyricMarking m_marking;
    binding::LazyBinding<binding::LyricReaderBinding> m_reader;
    lyrics::LyricDocument m_document;
    lyrics::SyncOffset m_offset;
    bool m_from_file { false };
    std::int32_t m_time_base { 0 };
    std::optional<lyrics::PendingMarking> m_pending;
};

} // namespace velmora::controller
