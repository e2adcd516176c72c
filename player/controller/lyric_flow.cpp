#include "player/controller/lyric_flow.h"

#include "common/codepage.h"
#include "common/messages.h"
#include "common/trace.h"
#include "http/tqscom.h"
#include "player/controller/song_record.h"
#include "player/lyrics/lyric_tag_records.h"
#include "player/service/search_terms.h"
#include "player/service/song_signature.h"

namespace velmora::controller {

using namespace messages;
using service::StatisticsPing;

namespace {

constexpr platform::LResult library_busy = 2;
constexpr platform::WParam search_begins = 1;

// "Artist - Title" of a radio station: the halves around the first "-", trimmed; nothing when
// either is empty.
std::optional<std::pair<std::string, std::string>> artist_and_title(std::string_view title)
{
    auto const at = common::find_character(title, '-');
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string artist(common::trim(title.substr(0, at)));
    std::string name(common::trim(title.substr(at + 1)));
    if (artist.empty() || name.empty())
        return std::nullopt;
    return std::pair { std::move(artist), std::move(name) };
}

} // namespace

LyricFlow::LyricFlow(Parts parts)
    : m_parts(std::move(parts))
    , m_lyrics(*m_parts.lyrics)
{ }

LyricFlow::~LyricFlow()
{
    // The sessions' windows go; replies still on their way find no window and are dropped.
    m_session.reset();
    m_left.clear();
}

void LyricFlow::leave_song(SongRecord const& leaving, std::string_view next_path, bool selected_song)
{
    leave_search();
    m_lyrics.leave_song(leaving, next_path, selected_song);
}

void LyricFlow::reset_displays(std::string_view next_path)
{
    leave_search();
    // Until the next song has started, none plays (a start may fail).
    m_playing = false;
    m_stream = false;
    m_lyrics.reset_displays(next_path);
}

// A new song start: whatever is still being searched belongs to the song left behind.
void LyricFlow::leave_search()
{
    ++m_generation;
    if (m_session) {
        if (!m_session->finished()) {
            // Not answered: the song was not searched after all.
            if (auto const found = m_searched.find(m_session->song().path); found != m_searched.end() && !m_stream)
                m_searched.erase(found);
            common::trace("lyric search left unfinished: %s\r\n", m_session->song().path.c_str());
        }
        m_session->abandon();
        m_left.push_back(std::move(m_session));
    }
    reap();
}

void LyricFlow::reap()
{
    std::erase_if(m_left, [](auto const& session) { return session->can_be_destroyed(); });
}

int LyricFlow::song_started(SongRecord const& song)
{
    m_song = song;
    m_stream = false;
    m_playing = true;
    m_signature.ensure(); // loaded at the first song start, kept for the run
    int mode = TQSLyricsNone;
    if (auto const text = library_lyric()) {
        // The media library is editing this song's lyric: its text is what the user works on.
        if (m_lyrics.load_text(song, *text, song.path, {}, true))
            mode = TQSLyricsLineTimed;
        else
            m_lyrics.show_no_lyrics(song);
    } else if (m_lyrics.restart_same_song(song)) {
        mode = static_cast<int>(m_lyrics.document().kind());
    } else {
        mode = m_lyrics.file_lyric_mode(song);
        bool const line_timed = mode == TQSLyricsLineTimed;
        if (mode == TQSLyricsWordTimed || mode == TQSLyricsBinary) {
            if (!m_lyrics.load_from_file(song))
                m_lyrics.show_no_lyrics(song);
            ping(StatisticsPing::FileWordTimed);
        } else if (!searched(song.path) && m_parts.transport) {
            // The file's line-timed lyrics show while the service is asked for word-timed ones.
            if (!line_timed || !m_lyrics.load_from_file(song))
                m_lyrics.show_no_lyrics(song);
            start_search(song, line_timed);
        } else if (line_timed) {
            if (!m_lyrics.load_from_file(song))
                m_lyrics.show_no_lyrics(song);
            ping(StatisticsPing::FileLineTimed);
        } else {
            m_lyrics.show_no_lyrics(song);
            if (searched(song.path))
                ping(StatisticsPing::FileNoneSearched);
        }
    }
    m_lyrics.finish_leaving();
    ping(StatisticsPing::SongStarted);
    return mode;
}

std::optional<std::string> LyricFlow::library_lyric()
{
    if (m_parts.panels->send(binding::media_library_caption, PanelLibraryState) != library_busy)
        return std::nullopt;
    auto const* text
        = reinterpret_cast<char const*>(m_parts.panels->send(binding::media_library_caption, PanelLibraryEditedLyric));
    if (!text || !*text)
        return std::nullopt;
    return std::string(text);
}

service::SongQuery LyricFlow::song_query(SongRecord const& song, bool file_has_line_timed)
{
    service::SongQuery query;
    query.path = song.path;
    service::SongTexts const texts { song.artist, song.title, display_name(song.path) };
    auto const word_timed = service::word_timed_search_pair(texts);
    auto const line_timed = service::line_timed_search_pair(word_timed, texts.file_name);
    query.artist = word_timed.artist;
    query.title = word_timed.title;
    query.line_artist = line_timed.artist;
    query.line_title = line_timed.title;
    query.tag_artist = song.artist;
    query.tag_title = song.title;
    // The engine knows the length better than the play list's tags.
    std::int32_t const total_ms = m_parts.total_play_time_ms ? m_parts.total_play_time_ms() : 0;
    query.length_seconds = total_ms > 0 ? (total_ms + 500) / 1000 : song.length_seconds;
    auto& signature = m_signature.ensure();
    query.signature = service::song_signature(
        common::to_fs_path(song.path), [&](void const* data, int count, int algorithm, char* output, int size) {
            return signature.get_tonesig3(data, count, algorithm, output, size);
        });
    query.file_has_line_timed_lyrics = file_has_line_timed;
    return query;
}

void LyricFlow::start_search(SongRecord const& song, bool file_has_line_timed)
{
    std::string const path = song.path;
    m_parts.panels->send(binding::media_library_caption, PanelSongStarted, search_begins,
        reinterpret_cast<platform::LParam>(path.c_str()));
    m_searched.insert(path);
    service::RetrievalEvents events;
    events.finished
        = [this, generation = m_generation](service::RetrievalStep const& step) { finished(generation, step); };
    m_session = std::make_unique<service::RetrievalSession>(
        *m_parts.transport, m_parts.hosts, song_query(song, file_has_line_timed), std::move(events));
    m_session->start();
    // Nothing could be sent (no HTTP library yet): the song was not asked.
    if (!m_session->awaiting_reply())
        m_searched.erase(path);
}

void LyricFlow::finished(std::uint64_t generation, service::RetrievalStep const& step)
{
    if (generation != m_generation) {
        common::trace("####### 현재 재생중인곡과, 검색결과 곡이 틀리다...\r\n");
        return;
    }
    // Radio lyrics belong to no file; a song's to its own.
    std::string const key = m_stream ? std::string() : std::string(m_song.path);
    if (auto const* found = std::get_if<service::FoundLyrics>(&step)) {
        std::string_view const data
            = found->form == service::LyricForm::WordTimed ? std::string_view(found->received) : std::string_view();
        if (m_lyrics.load_text(m_song, found->text, key, data)) {
            m_lyrics.set_time_base(m_stream ? m_title_time_ms : 0);
            return;
        }
    } else if (std::holds_alternative<service::UseFileLyrics>(step)) {
        if (m_lyrics.lyrics_from_file() || m_lyrics.load_from_file(m_song))
            return;
    }
    // Nothing (more) found: a file's own lyrics shown meanwhile stay; a station keeps the title
    // it announced.
    if (!m_lyrics.lyrics_from_file() && !m_stream)
        m_lyrics.show_no_lyrics(m_song);
}

void LyricFlow::stream_started(SongRecord const& song)
{
    m_song = song;
    m_stream = true;
    m_playing = true;
    m_lyrics.stream_started(song);
}

void LyricFlow::stream_title_changed(std::string_view title, std::int32_t play_time_ms)
{
    if (!m_stream)
        return;
    leave_search();
    m_lyrics.drop_lyrics(); // the last title's lyrics go with it
    auto const names = artist_and_title(title);
    if (!names || !m_parts.transport)
        return;
    m_title_time_ms = play_time_ms;
    // The engine ends a stream's text with the station's name in brackets, which the full
    // cleaning takes away with any other remark.
    service::SearchPair const terms { service::clean_fully(names->first), service::clean_fully(names->second) };
    SongRecord titled = m_song;
    set_field(titled.artist, terms.artist);
    set_field(titled.title, terms.title);
    service::SongQuery query;
    query.path = m_song.path;
    query.artist = terms.artist;
    query.title = terms.title;
    auto const line_timed = service::line_timed_search_pair(terms, {});
    query.line_artist = line_timed.artist;
    query.line_title = line_timed.title;
    query.tag_artist = names->first;
    query.tag_title = names->second;
    query.length_unknown = true;
    service::RetrievalEvents events;
    events.finished = [this, generation = m_generation, titled](service::RetrievalStep const& step) {
        if (generation == m_generation)
            m_song = titled;
        finished(generation, step);
    };
    // A radio's titles are no lookups of the user's songs: they are not counted.
    m_session = std::make_unique<service::RetrievalSession>(
        *m_parts.transport, m_parts.hosts, std::move(query), std::move(events), false);
    m_session->start();
}

void LyricFlow::chosen_lyric(ChosenLyric const& chosen)
{
    std::string const path = chosen.song.path;
    if (path.empty())
        return;
    bool const current = !m_stream && path == std::string_view(m_song.path);
    if (current && m_playing) {
        // The user's choice for the playing song outranks a search still on its way.
        leave_search();
        std::string_view const data = chosen.mode == 2 ? std::string_view(chosen.received) : std::string_view();
        m_lyrics.load_text(m_song, chosen.text, path, data);
        return;
    }
    // A stopped song is left behind like any other: written now. Its lyrics loaded before go,
    // so that leaving it later cannot write them over the user's choice.
    if (current) {
        leave_search();
        m_lyrics.drop_lyrics();
    }
    m_lyrics.mark_into_file(chosen.text, path, chosen.song.play_list_index);
}

void LyricFlow::ping(StatisticsPing ping)
{
    if (!m_parts.transport)
        return;
    if (auto const url = service::statistics_url(m_parts.hosts, ping))
        m_parts.transport->send_and_forget(url->c_str());
}

binding::HttpBinding* BoundServiceTransport::loaded() const
{
    auto* http = m_http ? m_http() : nullptr;
    return http && http->is_loaded() ? http : nullptr;
}

bool BoundServiceTransport::send(char const* url, platform::WindowHandle window, unsigned message, char const* tag1,
    std::int32_t number, char const* tag2, char const* tag3)
{
    auto* http = loaded();
    return http && http->async_send_request(url, window, message, tag1, number, tag2, tag3) == 1;
}

bool BoundServiceTransport::send_step_one(
    char const* url, platform::WindowHandle window, unsigned message, TqsRequestDescription const& description)
{
    auto* http = loaded();
    return http && http->sync_send_request_step_one(url, window, message, &description) == 1;
}

void BoundServiceTransport::send_and_forget(char const* url)
{
    if (auto* http = loaded())
        http->async_send_request_end(url);
}

void BoundServiceTransport::release(void* handle)
{
    if (auto* http = loaded())
        http->delete_response(handle);
}

} // namespace velmora::controller
