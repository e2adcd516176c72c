#pragma once
// The lyrics of the playing song as far as the song file itself carries them: at song start
// the lyric-tag reader (QXD.so) is asked for the file's lyrics, which are loaded into the
// player's one LyricDocument, handed to the media library panel and published in the shared
// song block; the 100 ms position tick moves the current line (the document then sends
// LyricLineChanged to the main window); the user's sync nudge moves the line too and, when the
// song is left, is written back into the file through the lyric-tag library (TQSGenDll.so).
//
// Asking the lyrics service for songs without lyrics of their own is the retrieval flow's work
// and not done here.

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
    std::int32_t sync_offset() const override { return m_offset.milliseconds(); }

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

private:
    class Boxes;

    bool load_from_file(SongRecord const&);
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
    std::optional<lyrics::PendingMarking> m_pending;
};

} // namespace velmora::controller
