#include "player/controller/file_lyrics.h"

#include "common/messages.h"
#include "player/lyrics/published_block.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace velmora::controller {

using namespace messages;

namespace {

constexpr int text_no_title = 8; // sz_no_title

} // namespace

class FileLyrics::Boxes final : public lyrics::MessageBoxes {
public:
    explicit Boxes(PlayerView& view)
        : m_view(view)
    { }
    int message_box(std::string const& text, std::string const& caption, unsigned style) override
    {
        return m_view.message_box(text, caption, style);
    }
    void show_wait_cursor(bool) override { }

private:
    PlayerView& m_view;
};

FileLyrics::FileLyrics(Parts parts)
    : m_parts(parts)
    , m_boxes(std::make_unique<Boxes>(*parts.view))
    , m_marking(m_tag_library, *parts.lyric_panels, *m_boxes, *parts.texts)
{ }

FileLyrics::~FileLyrics() = default;

void FileLyrics::leave_song(SongRecord const& leaving, std::string_view next_path, bool selected_song)
{
    lyrics::LeavingSong const song { leaving.path, leaving.play_list_index, m_from_file };
    bool const has_document = m_document.kind() != lyrics::LyricKind::Empty;
    m_pending = lyrics::leave_song(has_document ? &m_document : nullptr, song, next_path,
        selected_song ? lyrics::LeaveTrigger::SelectedSong : lyrics::LeaveTrigger::OtherSong, m_offset.milliseconds(),
        m_marking);
    // The play list hears the leaving entry's state now, or once its lyrics are written.
    if (!m_pending && !song.path.empty())
        m_parts.lyric_panels->lyric_status_changed(song.playlist_index, song.path);
}

void FileLyrics::keep_changed_sync(SongRecord const& song)
{
    if (!is_song(song.path))
        return;
    lyrics::LeavingSong const leaving { song.path, song.play_list_index, m_from_file };
    lyrics::save_changed_sync(m_document, leaving, m_offset.milliseconds(), m_marking);
}

void FileLyrics::fetch_lyrics(SongRecord const& song)
{
    if (song.path[0] == '\0')
        return;
    m_marking.auto_fetch(song.artist, song.title, song.path, song.play_list_index);
}

// The kind of lyrics deleted is the kind the file carries.
void FileLyrics::delete_lyrics(std::string const& path)
{
    if (path.empty())
        return;
    int const mode = m_reader.ensure().get_tqs_lyrics_mode(path.c_str());
    auto const kind = mode == TQSLyricsLineTimed                ? lyrics::DeleteKind::LineTimed
        : mode == TQSLyricsWordTimed || mode == TQSLyricsBinary ? lyrics::DeleteKind::WordTimed
                                                                : lyrics::DeleteKind::None;
    m_marking.delete_lyrics(path, kind);
}

std::optional<int> FileLyrics::line_start_ms(int line) const
{
    auto const& lines = m_document.lines();
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size())
        return std::nullopt;
    std::int64_t const position
        = std::int64_t { lines[static_cast<std::size_t>(line)].time } * 10 - m_offset.milliseconds();
    return static_cast<int>(std::clamp<std::int64_t>(position, 0, INT32_MAX));
}

void FileLyrics::reset_displays(std::string_view next_path)
{
    if (is_song(next_path))
        return;
    m_document.clear_all();
    m_offset.reset();
    m_from_file = false;
}

bool FileLyrics::is_song(std::string_view path) const
{
    return m_document.kind() != lyrics::LyricKind::Empty && !path.empty() && m_document.song_key() == path;
}

publication::ArtistAndTitle FileLyrics::captions(SongRecord const& song) const
{
    return publication::split_artist_and_title(song.artist, song.title, m_parts.texts->text(text_no_title));
}

int FileLyrics::song_started(SongRecord const& song)
{
    auto const names = captions(song);
    int mode = TQSLyricsNone;
    if (is_song(song.path)) {
        // The same song again (repeat one): its lyrics start over from the first line.
        m_document.set_current_index(0);
        hand_text_list(names);
        mode = static_cast<int>(m_document.kind());
    } else {
        mode = m_reader.ensure().get_tqs_lyrics_mode(song.path);
        if (mode < TQSLyricsLineTimed || mode > TQSLyricsBinary || !load_from_file(song)) {
            m_parts.publication->publish_no_lyric(names.artist, names.title, {}, *m_parts.texts);
            m_parts.panels->send(binding::media_library_caption, PanelLyricTextList, 0, 0);
            mode = TQSLyricsNone;
        }
    }
    if (m_pending) {
        lyrics::finish_leaving(*m_pending, m_marking, *m_parts.lyric_panels);
        m_pending.reset();
    }
    return mode;
}

bool FileLyrics::load_from_file(SongRecord const& song)
{
    auto const* record = static_cast<TQSDataCls const*>(m_reader.ensure().get_tqs_data_cls(song.path));
    if (!record || !record->text)
        return false;
    if (!m_document.load(m_parts.owner, std::string_view(record->text), song.path))
        return false;
    m_from_file = true;
    auto const names = captions(song);
    hand_text_list(names);
    publish(names, *record);
    return true;
}

// The media library panel receives the line texts; it owns the list from then on.
void FileLyrics::hand_text_list(publication::ArtistAndTitle const& names)
{
    if (!m_parts.panels->find(binding::media_library_caption))
        return;
    auto list = m_document.text_list();
    if (!list)
        return;
    list->artist = names.artist;
    list->title = names.title;
    m_parts.panels->send(
        binding::media_library_caption, PanelLyricTextList, 0, reinterpret_cast<platform::LParam>(list.release()));
}

void FileLyrics::publish(publication::ArtistAndTitle const& names, TQSDataCls const& record)
{
    auto& memory = m_parts.publication->memory();
    if (record.kind == TQSLyricsLineTimed) {
        auto frame = lyrics::build_published_frame(record.text, lyrics::random_published_key());
        memory.set_data(std::span(reinterpret_cast<std::byte const*>(frame.data()), frame.size()));
        memory.set_lyric_kind(publication::LineTimedFrame);
        memory.set_message("");
    } else {
        memory.clear_data();
        auto const length = static_cast<std::size_t>(std::max(record.length, 0));
        if (record.data)
            memory.set_data(std::span(reinterpret_cast<std::byte const*>(record.data), length));
        memory.set_lyric_kind(publication::WordTimedData);
    }
    memory.set_artist(names.artist);
    memory.set_title(names.title);
    m_parts.publication->flip_change_toggle(line_count());
}

void FileLyrics::stream_started(SongRecord const& song)
{
    m_document.clear_all();
    m_from_file = false;
    auto const names = captions(song);
    m_parts.publication->publish_no_lyric(names.artist, names.title, {}, *m_parts.texts);
    m_parts.panels->send(binding::media_library_caption, PanelLyricTextList, 0, 0);
}

// The user's nudge moves the lyric against the music: +200 ms shows every line 0.2 s earlier.
std::uint32_t FileLyrics::synchronised_time(std::int32_t play_time_ms) const
{
    if (play_time_ms <= 0)
        return 0;
    return static_cast<std::uint32_t>(
        std::max<std::int64_t>(std::int64_t { play_time_ms } + m_offset.milliseconds(), 0));
}

void FileLyrics::tick(std::int32_t play_time_ms)
{
    if (m_document.kind() != lyrics::LyricKind::Empty)
        m_document.advance(synchronised_time(play_time_ms));
}

void FileLyrics::seek(std::int32_t play_time_ms)
{
    if (m_document.kind() != lyrics::LyricKind::Empty)
        m_document.seek(synchronised_time(play_time_ms));
}

} // namespace velmora::controller
