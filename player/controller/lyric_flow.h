#pragma once
// Every song's lyrics, wherever they are: the song's lyrics as the controller sees them
// (SongLyrics), built on the song's own lyrics (FileLyrics) and the lyrics service.
//
// At a song start, in order: the media library panel's lyric when it is busy editing one; the
// same song's lyrics again; the file's word-timed lyrics; and for a file with no word-timed
// lyrics that has not been searched in this run, the service (signature, word-timed search,
// line-timed fallback; its line-timed lyrics, if any, are shown meanwhile); a file searched
// before shows its line-timed lyrics or none. Statistics pings follow each outcome.
//
// Every search runs in a RetrievalSession of its own and carries the generation of the song
// start it belongs to: leaving the song abandons it, so a late reply is never loaded into the
// next song nor written into another file. A search abandoned before its end leaves the song
// unsearched, so it is asked again when it plays again.
//
// Radio: a stream title "Artist - Title" is searched by artist and title, and its lyrics run
// from the moment the title changed.
//
// Everything runs on the main window's thread.

#include "player/binding/http_binding.h"
#include "player/binding/signature_binding.h"
#include "player/controller/file_lyrics.h"
#include "player/controller/player_ports.h"
#include "player/service/retrieval_session.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmora::controller {

// Lyrics the user chose in the lyric search window for one song (message
// SearchWindowChosenLyric): the receiver owns it.
struct ChosenLyric {
    int mode { 0 }; // 1 line-timed, 2 word-timed
    std::string text; // ready for the document (active code page)
    std::string received; // word-timed: the reply as received, for the shared block
    SongRecord song {};
};

class LyricFlow final : public SongLyrics {
public:
    struct Parts {
        FileLyrics* lyrics { nullptr };
        PanelPort* panels { nullptr };
        // The HTTP library; null, or not yet loaded, means no service.
        service::ServiceTransport* transport { nullptr };
        service::ServiceHosts hosts;
        // The engine's total play time of the playing song (ms); 0 or less when unknown.
        std::function<std::int32_t()> total_play_time_ms;
    };

    explicit LyricFlow(Parts);
    ~LyricFlow() override;

    // SongLyrics.
    void leave_song(SongRecord const& leaving, std::string_view next_path, bool selected_song) override;
    void reset_displays(std::string_view next_path) override;
    int song_started(SongRecord const&) override;
    void stream_started(SongRecord const&) override;
    void stream_title_changed(std::string_view title, std::int32_t play_time_ms) override;
    void tick(std::int32_t play_time_ms) override { m_lyrics.tick(play_time_ms); }
    void seek(std::int32_t play_time_ms) override { m_lyrics.seek(play_time_ms); }
    void playback_stopped() override
    {
        m_playing = false;
        m_lyrics.playback_stopped();
    }
    bool is_song(std::string_view path) const override { return m_lyrics.is_song(path); }
    int line_count() const override { return m_lyrics.line_count(); }
    void sync_plus() override { m_lyrics.sync_plus(); }
    void sync_minus() override { m_lyrics.sync_minus(); }
    std::int32_t sync_offset() const override { return m_lyrics.sync_offset(); }

    // Lyrics from the search window: the playing song's replace its lyrics (and are written
    // into its file when it is left); any other song's, and a stopped one's, are written into
    // its file at once.
    void chosen_lyric(ChosenLyric const&);

    // The song was asked of the service in this run.
    bool searched(std::string_view path) const { return m_searched.contains(std::string(path)); }
    bool searching() const { return m_session && !m_session->finished(); }
    std::uint64_t generation() const { return m_generation; }

private:
    void start_search(SongRecord const&, bool file_has_line_timed);
    service::SongQuery song_query(SongRecord const&, bool file_has_line_timed);
    void finished(std::uint64_t generation, service::RetrievalStep const&);
    void leave_search();
    void reap();
    void ping(service::StatisticsPing);
    std::optional<std::string> library_lyric();

    Parts m_parts;
    FileLyrics& m_lyrics;
    binding::LazyBinding<binding::SignatureBinding> m_signature;
    // Paths searched in this run, byte for byte (names differ by case on this file system).
    std::set<std::string, std::less<>> m_searched;
    std::uint64_t m_generation { 0 };
    SongRecord m_song {}; // the song (or stream title) the generation belongs to
    bool m_stream { false };
    bool m_playing { false }; // a song or stream started and not stopped since
    std::int32_t m_title_time_ms { 0 };
    std::unique_ptr<service::RetrievalSession> m_session;
    // Left searches waiting for their outstanding reply, which they only release.
    std::vector<std::unique_ptr<service::RetrievalSession>> m_left;
};

// The HTTP library binding as the sessions' transport.
class BoundServiceTransport final : public service::ServiceTransport {
public:
    // The binding may come later (the start-up loads the library): until then nothing is sent.
    explicit BoundServiceTransport(std::function<binding::HttpBinding*()> http)
        : m_http(std::move(http))
    { }

    bool send(char const* url, platform::WindowHandle, unsigned message, char const* tag1, std::int32_t number,
        char const* tag2, char const* tag3) override;
    bool send_step_one(
        char const* url, platform::WindowHandle, unsigned message, TqsRequestDescription const&) override;
    void send_and_forget(char const* url) override;
    void release(void* handle) override;

private:
    binding::HttpBinding* loaded() const;
    std::function<binding::HttpBinding*()> m_http;
};

} // namespace velmora::controller
